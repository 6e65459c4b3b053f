/*
 * Prepares a private environment for launching the app as a child process, and a virtual X server
 * for it to draw on. AppHome fills the environment once in its constructor and hands it to each
 * process it starts; VirtualDisplay runs Xvfb and returns the display name it reads from the
 * server's output.
 */
#include "app_home.h"

#include "test_support.h"

#include <QDir>
#include <QFile>

namespace zelno::test {

// The environment begins as a copy of the test process's own, so variables not set or removed here
// still reach the app.
AppHome::AppHome() {
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    QDir(m_folder.path()).mkpath(QStringLiteral("runtime"));
    // Qt expects the runtime folder to be the user's alone (0700).
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("ZELNO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    // The app sets the desktop's proxy in its usual mode: never the machine's own settings.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
}

bool AppHome::start(QProcess& process, const QString& program, const QStringList& arguments) const {
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    return process.waitForStarted();
}

VirtualDisplay::~VirtualDisplay() {
    // Asks the server to end and waits for it, since destroying a QProcess that still runs kills
    // the child.
    m_server.terminate();
    m_server.waitForFinished();
}

std::expected<QString, QString> VirtualDisplay::start() {
    m_server.setProgram(QStringLiteral("Xvfb"));
    // With -displayfd 1 the server picks a free display number itself and writes it to standard
    // output.
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    m_server.start();
    if (!m_server.waitForStarted())
        return std::unexpected(QStringLiteral("Xvfb is missing: scripts/install-deps installs it"));
    // It writes its display number once it serves.
    QByteArray number;
    const bool serving = waitUntil(
        [&] {
            // The number can arrive in pieces, so the output is gathered until the newline: "99\n"
            // becomes ":99".
            number += m_server.readAllStandardOutput();
            return number.contains('\n');
        },
        Millis(10000));
    if (!serving)
        return std::unexpected(QStringLiteral("Xvfb gave no display number within 10 s"));
    return u':' + QString::fromLatin1(number.trimmed());
}

} // namespace zelno::test
