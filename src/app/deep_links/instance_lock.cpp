#include "app/deep_links/instance_lock.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zelno {

#ifdef Q_OS_WIN

InstanceLock::InstanceLock(QString path)
    : m_file(path) {
    // Only a lock whose process is gone counts as stale, however old it is.
    m_file.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
    return m_file.isLocked() || m_file.tryLock(0);
}

#else

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool InstanceLock::tryLock() {
    if (m_descriptor >= 0)
        return true;
    const int descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Each open file holds its own lock, so a second start within one process is refused as well.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

#endif

} // namespace zelno
