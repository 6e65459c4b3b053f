#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelno::corelib {

// The directories that paths from a client may lie in, once given. Paths are compared with every symbolic link resolved
// and no "." or ".." left, so no spelling of a path reaches outside them.
class PathConfinement final {
public:
    void allow(const std::vector<std::string>& directories);
    // Nothing when no directories were given, or when `path` is absolute and lies inside one of them; else why not.
    std::optional<std::string> refusal(const std::string& path) const;
    // The path to use: with every link resolved once it lies inside (as given when no directories were given); else
    // why not. Reading and writing through it, no link swapped in meanwhile leads elsewhere.
    std::expected<std::string, std::string> resolve(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<std::filesystem::path>> directories_;
};

} // namespace zelno::corelib
