/*
 * Computes the strings and bytes behind launch at login on Windows and judges whether values read
 * back mean it is on, without touching the registry or the disk itself.
 */
#include "features/auto_start/model/windows_auto_start_values.h"

namespace zelno {

bool WindowsAutoStartValues::isPackagedInstall(const QString& executablePath) {
    // Both parts have to occur in the path, and the comparison is case-sensitive.
    return executablePath.contains(QStringLiteral("WindowsApps")) &&
           executablePath.contains(QStringLiteral("Zelno.ZelnoVPN"));
}

QString WindowsAutoStartValues::runValue(const QString& executablePath) {
    return u'"' + executablePath + u'"';
}

QByteArray WindowsAutoStartValues::approvedValue() {
    QByteArray value(12, '\0');
    value[0] = 2;
    return value;
}

bool WindowsAutoStartValues::isEnabled(const std::optional<QString>& run, const QString& executablePath,
                                       const std::optional<QByteArray>& approved) {
    // An entry written before paths were quoted still starts this executable.
    if (!run || (*run != runValue(executablePath) && *run != executablePath))
        return false;
    // The lowest bit of the first byte decides: 2 or 6 is on, 3 is off. The size test comes first,
    // so at(0) is not reached on empty data.
    return !approved || approved->size() < 2 || (quint8(approved->at(0)) % 2) == 0;
}

QString WindowsAutoStartValues::startupShortcutPath(const QString& roamingAppData, const QString& appName) {
    return roamingAppData + QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\") + appName +
           QStringLiteral(".lnk");
}

} // namespace zelno
