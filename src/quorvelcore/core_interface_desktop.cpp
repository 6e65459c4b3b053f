#include "quorvelcore/core_interface_desktop.h"

#include "quorvelcore/core_message_text.h"
#include "quorvelcore/hello_client.h"
#include "quorvelcore/loopback_listener.h"
#include "quorvelcore/quorvel_core_native_library.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <optional>
#include <unistd.h>

namespace zelno {

namespace {

constexpr int kSetupMode = 3;
constexpr long long kSetupFlags = 0;
constexpr int kSecretLength = 100;
constexpr int kIdleTimeoutMs = 300 * 1000;
// gRPC's default of 4 MiB would refuse the group listing of a profile with about 16,000 outbounds; this takes one of
// 100,000 outbounds with 100-character tags.
constexpr int kMaxMessageBytes = 64 * 1024 * 1024;
// How long a core already serving has to answer the opening of a connection that proves who runs it; it answers in
// milliseconds, but a loaded machine must not make the app refuse its own core.
constexpr std::chrono::milliseconds kOwnerProofLimit{10000};

// Plain-text HTTP/2 to the loopback address the core listens on.
std::shared_ptr<grpc::Channel> openChannel(const QString& address) {
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, kIdleTimeoutMs);
    // Each channel connects on its own, so a new one never inherits the back-off of an earlier refused connect.
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // No retry policy is ever configured for the core, so gRPC's retry layer would only buffer every call's messages
    // in case of a replay; a failed call is reported as it is, like any call a core refuses.
    arguments.SetInt(GRPC_ARG_ENABLE_RETRIES, 0);
    // The core is on this machine: probing the link's bandwidth would only ping it every second or two while a
    // stream delivers, waking both sides for nothing.
    arguments.SetInt(GRPC_ARG_HTTP2_BDP_PROBE, 0);
    arguments.SetMaxReceiveMessageSize(kMaxMessageBytes);
    arguments.SetMaxSendMessageSize(kMaxMessageBytes);
    // Nothing reads the channel's introspection nodes.
    arguments.SetInt(GRPC_ARG_ENABLE_CHANNELZ, 0);
    // The address is a literal: named as one, it needs no name resolution.
    return grpc::CreateCustomChannel("ipv4:" + address.toStdString(), grpc::InsecureChannelCredentials(), arguments);
}

hello::HelloRequest helloRequest() {
    hello::HelloRequest request;
    request.set_name("test");
    return request;
}

std::unique_ptr<QuorvelCoreNativeLibrary>& loadedLibrary() {
    static std::unique_ptr<QuorvelCoreNativeLibrary> library;
    return library;
}

// The core this run's library set up, which keeps serving for the rest of the run: its address and the directories
// it was last given, the only ones its Parse reads and writes in.
struct LibraryCore {
    QString address;
    AppDirectoriesRecord directories;
};

std::optional<LibraryCore>& libraryCore() {
    static std::optional<LibraryCore> core;
    return core;
}

} // namespace

CoreInterfaceDesktop::CoreInterfaceDesktop(int port, QString libraryDirectory)
    : m_port(port)
    , m_libraryDirectory(std::move(libraryDirectory)) {}

QString CoreInterfaceDesktop::libraryDirectory() const {
    return m_libraryDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_libraryDirectory;
}

QCoro::Task<QString> CoreInterfaceDesktop::setup(AppDirectoriesRecord directories, bool debug) {
    while (m_running) {
        auto running = m_running;
        co_await running->wait();
    }
    auto done = std::make_shared<Completion<void>>();
    m_running = done;
    struct Finish {
        CoreInterfaceDesktop* self;
        std::shared_ptr<Completion<void>> done;
        ~Finish() {
            self->m_running.reset();
            done->complete();
        }
    } finish{this, done};
    co_return co_await runSetup(std::move(directories), debug);
}

QCoro::Task<QString> CoreInterfaceDesktop::runSetup(AppDirectoriesRecord directories, bool debug) {
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(m_port);
#ifdef Q_OS_LINUX
    // A core served by another user would receive this user's configurations and carry their traffic: it is never
    // talked to.
    if (const auto owner = loopbackListenerOwner(quint16(m_port)); owner && *owner != ::geteuid())
        co_return takenPortText();
#endif
    HelloClient probe(openChannel(address));
    // Whatever went wrong, no core answers: set one up.
    auto asking = probe.answers(helloRequest());
    if (co_await std::move(asking)) {
#ifdef Q_OS_LINUX
        // A core this app did not start is used only when the kernel says that this user's program accepted the
        // connection, whatever address it listens on.
        const auto owner = loopbackServerOwner(quint16(m_port), kOwnerProofLimit);
        if (!owner)
            co_return QStringLiteral("the core on port ") + QString::number(m_port) +
                QStringLiteral(" did not show which user runs it");
        if (*owner != ::geteuid())
            co_return takenPortText();
#endif
        m_logger.info(QStringLiteral("core is already started!"));
        // A set-up for other directories (another data folder in this run) hands them to the core this run started,
        // or its Parse would refuse every path in them.
        if (auto& served = libraryCore(); served && served->address == address && served->directories != directories) {
            if (QString error = librarySetup(address, directories, debug); !error.isEmpty())
                co_return error;
        }
    } else {
        if (QString error = librarySetup(address, directories, debug); !error.isEmpty())
            co_return error;
        // A fresh channel: the probe's channel backs off after its refused connection and would fail at once.
        const auto answer = co_await HelloClient(openChannel(address)).sayHello(helloRequest());
        m_logger.info(QString::fromStdString(shortText(answer)));
    }
    // The core listens on the IPv4 loopback address only; the client goes there too, not to whatever
    // "localhost" may resolve to.
    auto client = std::make_shared<CoreClient>(openChannel(address));
    setClients(client, client);
    co_return QString();
}

QString CoreInterfaceDesktop::librarySetup(const QString& address, const AppDirectoriesRecord& directories,
                                           bool debug) const {
    const auto& library = nativeLibrary(libraryDirectory());
    QString error =
        library.setup(directories.baseDir.toUtf8(), directories.workingDir.toUtf8(), directories.tempDir.toUtf8(),
                      kSetupMode, address.toUtf8(), runSecret().toLatin1(), kSetupFlags, debug ? 1 : 0);
    if (error.isEmpty())
        libraryCore() = LibraryCore{address, directories};
    return error;
}

QString CoreInterfaceDesktop::takenPortText() const {
    return QStringLiteral("the core's port ") + QString::number(m_port) +
           QStringLiteral(" is taken by a program of another user");
}

QString CoreInterfaceDesktop::generateRandomPassword() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
    QString secret;
    secret.reserve(kSecretLength);
    auto* generator = QRandomGenerator::system();
    for (int i = 0; i < kSecretLength; ++i)
        secret.append(QLatin1Char(kAlphabet[generator->bounded(kAlphabetSize)]));
    return secret;
}

const QString& CoreInterfaceDesktop::runSecret() {
    static const QString secret = generateRandomPassword();
    return secret;
}

QuorvelCoreNativeLibrary& CoreInterfaceDesktop::nativeLibrary(const QString& directory) {
    auto& library = loadedLibrary();
    if (!library) {
        const QString path = QuorvelCoreNativeLibrary::libraryPath(directory);
        Logger(QStringLiteral("QuorvelCoreFFI"))
            .debug(QStringLiteral("quorvel-core native libs path: \"") + path + u'"');
        library = std::make_unique<QuorvelCoreNativeLibrary>(path);
    }
    return *library;
}

std::unique_ptr<CoreInterface> getCoreInterface() {
    return std::make_unique<CoreInterfaceDesktop>();
}

} // namespace zelno
