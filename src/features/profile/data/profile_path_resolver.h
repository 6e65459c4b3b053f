#pragma once

#include <QString>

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

private:
    QString m_workingDir;
};

} // namespace zelno
