#include "app/bootstrap.h"
#include "app/deep_links/link_inbox.h"
#include "app/deep_links/single_instance.h"
#include "app/deep_links/url_schemes.h"
#include "app/desktop_binding.h"
#include "app/dialog_report.h"
#include "app/zelno_application.h"

#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>
#include <grpc/grpc.h>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace zelno;
using namespace std::chrono_literals;

namespace {

// gRPC's one-time set-up takes several milliseconds: begun on a thread of its own as the process starts, it runs
// beside the window system's set-up and the first start-up steps, and the core's step finds it done.
class GrpcWarmUp final {
public:
    GrpcWarmUp()
        : m_thread(grpc_init) {}
    ~GrpcWarmUp() {
        m_thread.join();
        grpc_shutdown();
    }
    GrpcWarmUp(const GrpcWarmUp&) = delete;
    GrpcWarmUp& operator=(const GrpcWarmUp&) = delete;

private:
    std::thread m_thread;
};

QCoro::Task<> start(Bootstrap& bootstrap) {
    // Without a window or a tray nothing could reach or end the app: a failed start ends the process.
    const bool started = co_await bootstrap.run();
    if (!started)
        QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Two allocator arenas for the process instead of one for each of gRPC's two dozen mostly idle threads.
    mallopt(M_ARENA_MAX, 2);
#endif
    const GrpcWarmUp grpcWarmUp;
    ZelnoApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZelnoVPN"));
    // The window's close button and the tray decide when the app ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::optional<QString> link = linkFromArguments(QApplication::arguments().mid(1));
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                            QApplication::applicationName());
    if (!instance.claim()) {
        const QByteArray request = link ? SingleInstance::linkRequest(*link) : SingleInstance::showRequest();
        return instance.handOver(request, 1500ms) ? 0 : 1;
    }
    auto links = std::make_shared<LinkInbox>();
    if (link)
        links->deliver(*link);

    DialogReport::install();
    DesktopBinding binding(application, links);
    QObject::connect(&instance, &SingleInstance::showRequested, [&binding] { binding.showWindow(); });
    QObject::connect(&instance, &SingleInstance::linkReceived, [&binding, links](const QString& received) {
        binding.showWindow();
        links->deliver(received);
    });
    Bootstrap bootstrap(binding);
    QTimer::singleShot(0, &application, [&bootstrap] { start(bootstrap); });
    return QApplication::exec();
}
