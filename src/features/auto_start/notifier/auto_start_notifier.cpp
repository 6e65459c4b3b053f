#include "features/auto_start/notifier/auto_start_notifier.h"

#include "core/app_info/app_info.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelno {

QString AutoStartNotifier::autostartEntryPath(const QString& appName) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/") + appName + QStringLiteral(".desktop"));
}

QCoro::Task<bool> AutoStartNotifier::build(Ref& ref) {
    const AppInfoEntity info = ref.watch(appInfoProvider).requireValue();
    const bool enabled = QFileInfo::exists(autostartEntryPath(info.name));
    m_logger.info(QStringLiteral("auto start is [") +
                  (enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")) + u']');
    co_return enabled;
}

} // namespace zelno
