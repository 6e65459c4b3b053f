#pragma once

#include "platform/auto_start_port.h"

namespace zelno {

// Launch at login on a freedesktop session: "<config>/autostart/<app name>.desktop" starting the executable. It is
// on while the file starts this executable and is neither hidden nor switched off in the session's start-up settings.
class XdgAutoStart final : public AutoStartPort {
public:
    // `configHome` is the user's configuration folder ($XDG_CONFIG_HOME).
    explicit XdgAutoStart(QString configHome);

    void setup(const QString& appName, const QString& executablePath) override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<> enable() override;
    QCoro::Task<> disable() override;

    const QString& entryPath() const { return m_entryPath; }
    // The file that switches launch at login on.
    QByteArray entryFile() const;
    // Whether a file of these bytes starts `exec` at login.
    static bool startsAtLogin(const QByteArray& file, const QString& exec);

private:
    QString m_configHome;
    QString m_appName;
    QString m_exec;
    QString m_entryPath;
};

} // namespace zelno
