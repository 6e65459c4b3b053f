#pragma once

#include <QString>
#include <optional>

namespace zelno {

// Where a profile's files live: "<workingDir>/configs/<id>.json", the configuration the core wrote when it
// accepted the profile, and a temporary file per operation that exists only while the operation runs.
class ProfilePathResolver final {
public:
    explicit ProfilePathResolver(QString workingDir);

    // "<workingDir>/configs"
    QString directory() const;
    // "<directory>/<id>.json"
    QString file(const QString& id) const;
    // "<directory>/<id>.<random>.tmp.json", a new name on every call: two operations on one profile never share
    // their temporary file, so neither removes the other's.
    QString tempFile(const QString& id) const;

    // True for a file name of the folder that only an operation cut off before its end leaves behind: a temporary
    // file, a file named after one, or a part of a configuration still being written.
    static bool isLeftover(const QString& fileName);
    // The profile id of a configuration's file name, none for other names.
    static std::optional<QString> configurationId(const QString& fileName);

private:
    QString m_workingDir;
};

} // namespace zelno
