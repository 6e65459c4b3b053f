#include "engine_directory.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelno::corelib {
namespace {

namespace fs = std::filesystem;

// A folder is made under this hidden name, locked, and only then given its real name: a start that cleans up never
// takes a folder whose run has not locked it yet for a dead one.
constexpr std::string_view kMaking = ".";
// A folder left under its hidden name is only taken for dead after this long.
constexpr auto kMakingLimit = std::chrono::seconds(60);

fs::path parentOr(fs::path parent) {
    if (!parent.empty()) {
        return parent;
    }
    std::error_code error;
    parent = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : parent;
}

// The folder, opened without following a link; -1 when it is not a folder of this user.
int openOwnFolder(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid() || !S_ISDIR(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::expected<std::unique_ptr<EngineDirectory>, std::string> EngineDirectory::make(fs::path parent) {
    parent = parentOr(std::move(parent));
    auto making = (parent / (std::string(kMaking) + std::string(kPrefix) + "XXXXXX")).string();
    if (::mkdtemp(making.data()) == nullptr) {
        return std::unexpected(std::string("cannot make the engine's folder: ") + std::strerror(errno));
    }
    const int lock = openOwnFolder(making);
    const auto path = (parent / fs::path(making).filename().string().substr(kMaking.size())).string();
    if (lock < 0 || ::fchmod(lock, 0700) != 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(making.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        if (lock >= 0) {
            ::close(lock);
        }
        std::error_code ignored;
        fs::remove_all(making, ignored);
        return std::unexpected("cannot make the engine's folder: " + reason);
    }
    return std::unique_ptr<EngineDirectory>(new EngineDirectory(path, lock));
}

void EngineDirectory::removeDeadRuns(fs::path parent) {
    parent = parentOr(std::move(parent));
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        const bool made = name.starts_with(kPrefix);
        const bool making = name.starts_with(std::string(kMaking) + std::string(kPrefix));
        if (!made && !making) {
            continue;
        }
        const int fd = openOwnFolder(it->path());
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        const bool old =
            ::fstat(fd, &status) == 0 &&
            std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(status.st_mtime) > kMakingLimit;
        // The lock of a run that still lasts is held: only a folder whose run is gone can be locked here.
        if ((made || old) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
        ::close(fd);
    }
}

EngineDirectory::~EngineDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ::close(lock_);
}

} // namespace zelno::corelib
