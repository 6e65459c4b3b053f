/*
 * Turns launch at login on and off by writing or deleting one desktop entry under the
 * configuration folder, and reads that entry back to tell the current state. setup() has to run
 * first, since it fills in the path and the quoted command that the coroutines work with. File
 * access is handed to onIoThread on copies of the members.
 */
#include "features/auto_start/data/xdg_auto_start.h"

#include "core/preferences/background_io.h"
#include "platform/linux/desktop_entry.h"
#include "platform/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace zelno {

XdgAutoStart::XdgAutoStart(QString configHome)
    : m_configHome(std::move(configHome)) {}

void XdgAutoStart::setup(const QString& appName, const QString& executablePath) {
    m_appName = appName;
    // Kept in quoted form because the same text is written as Exec and later compared with Exec
    // when the state is read.
    m_exec = DesktopEntry::quoteExecArgument(executablePath);
    m_entryPath = QDir(m_configHome).filePath(QStringLiteral("autostart/") + appName + QStringLiteral(".desktop"));
}

QByteArray XdgAutoStart::entryFile() const {
    DesktopEntry entry;
    entry.set(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.set(QStringLiteral("Name"), m_appName);
    entry.set(QStringLiteral("Exec"), m_exec);
    entry.set(QStringLiteral("Terminal"), QStringLiteral("false"));
    entry.set(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
    return entry.toBytes();
}

bool XdgAutoStart::startsAtLogin(const QByteArray& file, const QString& exec) {
    const DesktopEntry entry = DesktopEntry::parse(file);
    // Exec has to match exactly, so an entry that starts a copy at another path counts as off. The
    // other two keys can only veto.
    return entry.value(QStringLiteral("Exec")) == exec && entry.value(QStringLiteral("Hidden")) != u"true" &&
           entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) != u"false";
}

QCoro::Task<bool> XdgAutoStart::isEnabled() {
    auto reading = onIoThread<bool>([path = m_entryPath, exec = m_exec] {
        QFile file(path);
        // A file that cannot be opened, a missing one included, reads as off and not as an error.
        return file.open(QIODevice::ReadOnly) && startsAtLogin(file.readAll(), exec);
    });
    co_return co_await std::move(reading);
}

QCoro::Task<> XdgAutoStart::enable() {
    // The bytes are built in the capture, before the task is handed over, so the task itself does
    // not touch this object.
    auto writing = onIoThread<std::expected<void, QString>>(
        [path = m_entryPath, bytes = entryFile()] { return saveFileAtomically(path, bytes, DesktopEntry::fileMode); });
    const auto written = co_await std::move(writing);
    if (!written)
        throw std::runtime_error("cannot write " + m_entryPath.toStdString() + ": " + written.error().toStdString());
}

QCoro::Task<> XdgAutoStart::disable() {
    // A file that is already gone counts as removed, so disabling twice succeeds.
    auto removing = onIoThread<bool>([path = m_entryPath] { return !QFile::exists(path) || QFile::remove(path); });
    if (!co_await std::move(removing))
        throw std::runtime_error("cannot remove " + m_entryPath.toStdString());
}

} // namespace zelno
