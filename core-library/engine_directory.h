#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zelno::corelib {

// The private folder of one engine run: user-only whatever the umask, and locked while the run lasts, so that a later
// start tells the folder of a run that was killed from the folder of one that still runs.
class EngineDirectory final {
public:
    static constexpr std::string_view kPrefix = "quorvel-engine-";

    // A new folder in `parent` (the system's temporary folder when empty), or why not.
    static std::expected<std::unique_ptr<EngineDirectory>, std::string> make(std::filesystem::path parent = {});
    // Removes this user's folders in `parent` whose run is over without having removed its own.
    static void removeDeadRuns(std::filesystem::path parent = {});

    EngineDirectory(const EngineDirectory&) = delete;
    EngineDirectory& operator=(const EngineDirectory&) = delete;
    // Removes the folder and everything in it.
    ~EngineDirectory();

    const std::string& path() const { return path_; }

private:
    EngineDirectory(std::string path, int lock)
        : path_(std::move(path))
        , lock_(lock) {}

    std::string path_;
    int lock_ = -1;
};

} // namespace zelno::corelib
