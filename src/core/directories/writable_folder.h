#pragma once

#include <QString>
#include <stdexcept>

namespace zelno {

// A folder the app must write in and cannot: it cannot be made, something else stands in its place, or it refuses
// new files.
class UnwritableFolderError final : public std::runtime_error {
public:
    explicit UnwritableFolderError(QString path);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Makes `path` with its parents when missing, then creates and removes a file in it: permissions alone do not tell,
// as an administrator writes past them and a read-only mount refuses whatever they say. Throws UnwritableFolderError.
void requireWritableFolder(const QString& path);

} // namespace zelno
