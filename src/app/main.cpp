#include "app/bootstrap.h"
#include "app/desktop_binding.h"
#include "app/zelno_application.h"

#include <QTimer>

using namespace zelno;

namespace {

QCoro::Task<> start(Bootstrap& bootstrap) {
    // Without a window or a tray nothing could reach or end the app: a failed start ends the process.
    const bool started = co_await bootstrap.run();
    if (!started)
        QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    ZelnoApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZelnoVPN"));
    DesktopBinding binding(application);
    Bootstrap bootstrap(binding);
    QTimer::singleShot(0, &application, [&bootstrap] { start(bootstrap); });
    return QApplication::exec();
}
