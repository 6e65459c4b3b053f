/*
 * Loads the core's shared library, finds its `setup` export and calls it, passing the returned C
 * string on as a QString. A constructed object has a usable function pointer, because the
 * constructor throws otherwise.
 */
#include "quorvelcore/quorvel_core_native_library.h"

#include <QDir>
#include <stdexcept>

namespace zelno {

QString QuorvelCoreNativeLibrary::libraryPath(const QString& directory) {
#ifdef Q_OS_WIN
    const QString fileName = QStringLiteral("quorvel-core.dll");
#else
    const QString fileName = QStringLiteral("libquorvel-core.so");
#endif
    return QDir(directory).absoluteFilePath(fileName);
}

QuorvelCoreNativeLibrary::QuorvelCoreNativeLibrary(const QString& path)
    : m_library(path) {
    if (!m_library.load())
        throw std::runtime_error(m_library.errorString().toStdString());
    m_setup = reinterpret_cast<SetupFunction>(m_library.resolve("setup"));
    if (m_setup == nullptr)
        throw std::runtime_error(m_library.errorString().toStdString());
}

QString QuorvelCoreNativeLibrary::setup(QByteArray baseDir, QByteArray workingDir, QByteArray tempDir, int mode,
                                        QByteArray listenAddress, QByteArray secret, long long flags,
                                        unsigned char debug) const {
    // The export takes writable pointers. data() detaches these by-value arrays, so a write
    // through one cannot reach the caller's copy, and the pointers hold only during the call.
    const char* result = m_setup(baseDir.data(), workingDir.data(), tempDir.data(), mode, listenAddress.data(),
                                 secret.data(), flags, debug);
    return result == nullptr ? QString() : QString::fromUtf8(result);
}

} // namespace zelno
