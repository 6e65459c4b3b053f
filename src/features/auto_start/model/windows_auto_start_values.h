#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zelno {

// Launch at login on Windows, as values: a packaged install uses a shortcut in the user's Startup folder; any other
// install a Run value approved by the system's start-up settings, both under HKEY_CURRENT_USER.
class WindowsAutoStartValues final {
public:
    static inline const QString runKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    static inline const QString approvedKey =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");

    WindowsAutoStartValues() = delete;

    static bool isPackagedInstall(const QString& executablePath);
    // The Run value: the executable's path in double quotes, so a path with blanks stays one program.
    static QString runValue(const QString& executablePath);
    // The REG_BINARY approval that the system's start-up settings read as "enabled": 12 bytes, 2 and then zeros.
    static QByteArray approvedValue();
    // On while the Run value starts this executable and the approval is missing, shorter than 2 bytes or even.
    static bool isEnabled(const std::optional<QString>& run, const QString& executablePath,
                          const std::optional<QByteArray>& approved);
    // "<roaming app data>\Microsoft\Windows\Start Menu\Programs\Startup\<app name>.lnk"
    static QString startupShortcutPath(const QString& roamingAppData, const QString& appName);
};

} // namespace zelno
