#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZelnoVPN"));
    QMainWindow window;
    window.resize(868, 668);
    window.show();
    return QApplication::exec();
}
