/*
 * Confines paths to a set of directories by comparing resolved paths component by component. The
 * allowed directories and each requested path go through the same resolution, so both sides of the
 * comparison have one form. The mutex guards the list only and is not held while the file system
 * is asked.
 */
#include "path_confinement.h"

#include <algorithm>
#include <system_error>

namespace zelno::corelib {
namespace {

// The path with every link of its existing part resolved; a trailing separator dropped.
std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto real = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    // "/data/" ends in an empty component that no path inside it would match, so it becomes
    // "/data"; the root stays.
    if (!real.has_filename() && real.has_parent_path() && real != real.root_path()) {
        real = real.parent_path();
    }
    return real;
}

} // namespace

void PathConfinement::allow(const std::vector<std::string>& directories) {
    std::vector<std::filesystem::path> real;
    for (const auto& directory : directories) {
        if (const auto path = resolved(directory); path && path->is_absolute()) {
            real.push_back(*path);
        }
    }
    std::lock_guard lock(mutex_);
    // From here on the list is set, even if empty, and an empty one refuses every path.
    directories_ = std::move(real);
}

std::optional<std::string> PathConfinement::refusal(const std::string& path) const {
    const auto resolution = resolve(path);
    return resolution ? std::nullopt : std::optional(resolution.error());
}

std::expected<std::string, std::string> PathConfinement::resolve(const std::string& path) const {
    {
        std::lock_guard lock(mutex_);
        if (!directories_) {
            return path;
        }
    }
    const auto refused = std::unexpected("path \"" + path + "\" is outside the core's directories");
    if (!std::filesystem::path(path).is_absolute()) {
        return refused;
    }
    const auto real = resolved(path);
    if (!real) {
        return refused;
    }
    std::lock_guard lock(mutex_);
    const bool inside = std::ranges::any_of(*directories_, [&](const std::filesystem::path& directory) {
        const auto [inDirectory, inPath] =
            std::mismatch(directory.begin(), directory.end(), real->begin(), real->end());
        // With "/data/app" allowed, "/data/app/x" passes, while "/data/app2/x" and "/data/app"
        // itself do not.
        return inDirectory == directory.end() && inPath != real->end();
    });
    if (!inside) {
        return refused;
    }
    return real->string();
}

} // namespace zelno::corelib
