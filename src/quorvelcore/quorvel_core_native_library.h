#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

namespace zelno {

// The core library opened by its absolute path, and its one export `setup`.
class QuorvelCoreNativeLibrary final {
public:
    // The library's file inside `directory`: "libquorvel-core.so", or "quorvel-core.dll" on Windows.
    static QString libraryPath(const QString& directory);

    // Opens the library and finds `setup`; throws std::runtime_error with the loader's message when either fails.
    explicit QuorvelCoreNativeLibrary(const QString& path);
    QuorvelCoreNativeLibrary(const QuorvelCoreNativeLibrary&) = delete;
    QuorvelCoreNativeLibrary& operator=(const QuorvelCoreNativeLibrary&) = delete;

    // Calls `setup`; the empty text means success, anything else is the core's error. Blocks until it returns.
    QString setup(QByteArray baseDir, QByteArray workingDir, QByteArray tempDir, int mode, QByteArray listenAddress,
                  QByteArray secret, long long flags, unsigned char debug) const;

private:
    using SetupFunction = char* (*)(char*, char*, char*, int, char*, char*, long long, unsigned char);

    // Stays loaded for the rest of the process: a core set up through it keeps serving.
    QLibrary m_library;
    SetupFunction m_setup = nullptr;
};

} // namespace zelno
