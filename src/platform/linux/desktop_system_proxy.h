#pragma once

#include "platform/system_proxy_port.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zelno {

// What a program printed and how it ended.
struct CommandResult {
    int exitCode = -1;
    QString output;
};

// Runs a program with a list of arguments, never through a shell; nothing when it did not start or end in time.
using CommandRunner = std::function<QCoro::Task<std::optional<CommandResult>>(QString program, QStringList arguments)>;
QCoro::Task<std::optional<CommandResult>> runCommand(QString program, QStringList arguments);

// The proxy settings of the Linux desktops: GNOME's "org.gnome.system.proxy" through gsettings, and KDE's
// "[Proxy Settings]" in kioslaverc, edited in place. Both are handled when both are there.
class DesktopSystemProxy final : public SystemProxyPort {
public:
    struct Setup {
        // gsettings' path; empty when it is not installed.
        QString gsettings;
        // KDE's kioslaverc; used when it exists or the session is KDE's.
        QString kioslaverc;
        bool kdeSession = false;
        CommandRunner run = runCommand;
    };

    // The desktop this process runs in.
    static Setup setupFromEnvironment();

    // The value of `key` in `group` of a KDE configuration text; nothing when absent.
    static std::optional<QString> configEntry(const QString& text, const QString& group, const QString& key);
    // The text with each key of `group` set to its value, or removed when it has none; the group is added at the
    // end when missing. Everything else stays as it was.
    static QString withConfigEntries(const QString& text, const QString& group,
                                     const std::vector<std::pair<QString, std::optional<QString>>>& entries);

    explicit DesktopSystemProxy(Setup setup);

    QCoro::Task<std::optional<QJsonObject>> read() override;
    QCoro::Task<std::expected<void, QString>> point(QString host, quint16 port) override;
    QCoro::Task<std::expected<void, QString>> restore(QJsonObject saved, QString host, QList<quint16> ports) override;

private:
    QCoro::Task<bool> hasGnome();
    // The current values of the GNOME keys, by index; nothing when one cannot be read.
    QCoro::Task<std::optional<std::vector<QString>>> gnomeValues();
    bool hasKde() const;
    QCoro::Task<std::expected<void, QString>> setGnome(std::vector<std::pair<int, QString>> values);
    std::expected<void, QString> setKde(const std::vector<std::pair<QString, std::optional<QString>>>& entries);

    Setup m_setup;
};

} // namespace zelno
