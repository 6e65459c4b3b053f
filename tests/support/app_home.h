#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <expected>

namespace zelno::test {

// A home of its own for a started app: data, configuration and runtime folders below a temporary folder, and an
// environment that points the app at them, keeps it off the user's session bus and desktop settings and has it report
// its first frame.
class AppHome final {
public:
    AppHome();

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // Starts `program` with `arguments` in this home and waits until it runs; false when it did not start.
    bool start(QProcess& process, const QString& program, const QStringList& arguments = {}) const;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir m_folder;
};

// An X server of its own (Xvfb) with one 1280x900 screen and no network listener, ended with this object.
class VirtualDisplay final {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    // Starts the server and waits until it serves: its display name (":N"), or why there is none.
    std::expected<QString, QString> start();

private:
    QProcess m_server;
};

} // namespace zelno::test
