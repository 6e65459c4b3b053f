#pragma once

#include "core/logger/logger.h"
#include "quorvelcore/core_interface.h"
#include "state/completion.h"

#include <QString>
#include <memory>

namespace zelno {

class QuorvelCoreNativeLibrary;

// The desktop link: finds a core already serving on the loopback port, or loads the core library from the
// application's directory and sets one up, then opens the channel every core call uses.
class CoreInterfaceDesktop final : public CoreInterface {
public:
    static constexpr int defaultPort = 17078;

    // `libraryDirectory` holds the core library; empty means the application's own directory.
    explicit CoreInterfaceDesktop(int port = defaultPort, QString libraryDirectory = {});

    // Set-ups run one after another: a set-up asked for while one runs waits for it, then probes again.
    QCoro::Task<QString> setup(AppDirectoriesRecord directories, bool debug) override;

    int port() const { return m_port; }
    QString libraryDirectory() const;

    // A fresh secret: 100 characters of a-z, A-Z, 0-9 from the system's cryptographic generator.
    static QString generateRandomPassword();

private:
    QCoro::Task<QString> runSetup(AppDirectoriesRecord directories, bool debug);
    // The library's `setup` call; on success the core it serves takes `directories`. The error text, else empty.
    QString librarySetup(const QString& address, const AppDirectoriesRecord& directories, bool debug) const;
    QString takenPortText() const;
    // Made once per run; handed only to the library's set-up.
    static const QString& runSecret();
    // Loaded at most once per run; a failed load throws and is tried again by the next set-up.
    static QuorvelCoreNativeLibrary& nativeLibrary(const QString& directory);

    const Logger m_logger{QStringLiteral("CoreInterfaceDesktop")};
    int m_port;
    QString m_libraryDirectory;
    std::shared_ptr<Completion<void>> m_running;
};

// The link of this platform, on the core's fixed port, loading the library from the application's directory.
std::unique_ptr<CoreInterface> getCoreInterface();

} // namespace zelno
