#pragma once

#include <QFile>
#include <QString>

namespace zelno {

// A file written under a temporary name beside its target and renamed over the target on commit, so a reader finds
// the old content or the new one and never a part. The temporary file has its permissions from the moment it exists
// (a chmod after creating it would leave it readable to others for a while); one never committed is removed.
//
//   AtomicFile file(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
//   if (!file.open() || !file.write(bytes) || !file.commit())
//       return std::unexpected(file.errorString());
class AtomicFile final {
public:
    AtomicFile(QString path, QFileDevice::Permissions mode);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    bool write(const QByteArray& bytes);
    // Flushes the file to disk and puts it in the target's place.
    bool commit();

    // The target.
    const QString& fileName() const { return m_path; }
    QString errorString() const { return m_error; }

    // True for the name of a temporary file that a process ended before its commit left behind.
    static bool isLeftover(const QString& fileName);
    // Removes the temporary files that writes of `path` ended before their commit left beside it; only for a file
    // that no other process writes meanwhile.
    static void removeLeftoversOf(const QString& path);

private:
    bool fail(const QString& error);

    QString m_path;
    QFileDevice::Permissions m_mode;
    QFile m_file;
    QString m_error;
    // A temporary file of ours exists.
    bool m_pending = false;
};

} // namespace zelno
