// The least a start-up of the app can cost: a bare window of the app's default size, in a process that loads the same
// Qt, gRPC, protobuf and QCoro libraries, reporting its first frame the way the app does.

#include "app/first_frame_report.h"

#include <QApplication>
#include <QHostAddress>
#include <QMainWindow>
#include <QTimer>
#include <google/protobuf/stubs/common.h>
#include <grpcpp/grpcpp.h>
#include <qcoro/qcorotimer.h>

namespace {

// Touches QCoro so that its library is loaded as in the app.
QCoro::Task<> showAfterATurn(QMainWindow& window) {
    QTimer turn;
    turn.start(0);
    co_await turn;
    zelno::FirstFrameReport::watch(window);
    window.show();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Touches QtNetwork, gRPC and protobuf so that their libraries are loaded as in the app.
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    const grpc::ChannelArguments arguments;
    const QHostAddress loopback(QHostAddress::LocalHost);
    QMainWindow window;
    window.setWindowTitle(loopback.toString() + QString::fromStdString(grpc::Version()));
    window.resize(868, 668);
    showAfterATurn(window);
    return QApplication::exec();
}
