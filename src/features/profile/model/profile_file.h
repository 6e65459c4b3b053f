#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace zelno {

// A picked profile file that is not UTF-8.
class ProfileFileEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole text of a picked profile file; none when it no longer exists or cannot be read. Throws
// ProfileFileEncodingError when its bytes are not strict UTF-8.
std::optional<QString> readProfileFile(const QString& path);

} // namespace zelno
