#pragma once

#include "platform/auto_start_port.h"

namespace zelno {

// Launch at login on Windows: the Startup-folder shortcut of a packaged install, else the approved Run value.
class WindowsAutoStart final : public AutoStartPort {
public:
    void setup(const QString& appName, const QString& executablePath) override;
    QCoro::Task<bool> isEnabled() override;
    QCoro::Task<> enable() override;
    QCoro::Task<> disable() override;

private:
    QString m_appName;
    QString m_executablePath;
    QString m_shortcutPath;
    bool m_packaged = false;
};

} // namespace zelno
