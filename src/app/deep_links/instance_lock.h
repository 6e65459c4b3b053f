#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <QLockFile>
#endif

namespace zelno {

// The lock that makes a start the first one. On Linux it is the system's advisory lock on an open file: the system
// drops it however the holder ends, so no lock is ever stale, and taking it writes nothing (a lock file written and
// flushed to disk cost a start two disk flushes once an earlier start had been killed).
//
//   InstanceLock lock(runtimeFolder + QStringLiteral("/ZelnoVPN.lock"));
//   if (!lock.tryLock()) ...   // another start holds it
class InstanceLock final {
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; true when this process holds it.
    bool tryLock();

private:
#ifdef Q_OS_WIN
    QLockFile m_file;
#else
    QString m_path;
    int m_descriptor = -1;
#endif
};

} // namespace zelno
