/*
 * Assembles the app's description from constants compiled into the build, the watched environment
 * and queries to the running system. The work has nothing to await; it is a coroutine because the
 * notifier's interface returns a task.
 */
#include "core/app_info/app_info.h"

#include "core/app_info/app_build_info.h"

#include <QSysInfo>

namespace zelno {

QString runningOperatingSystem() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    // Chosen at compile time: a build for any system but Windows reports "linux".
    return QStringLiteral("linux");
#endif
}

QCoro::Task<AppInfoEntity> AppInfo::build(Ref& ref) {
    const Environment environment = ref.watch(environmentProvider);
    co_return AppInfoEntity{
        .name = QString::fromUtf8(app_build::name),
        .version = QString::fromUtf8(app_build::version),
        .buildNumber = QString::fromUtf8(app_build::buildNumber),
        .release = readRelease(),
        .operatingSystem = runningOperatingSystem(),
        .operatingSystemVersion = QSysInfo::prettyProductName(),
        .environment = environment,
    };
}

} // namespace zelno

ZELNO_ASYNC_STATE_INSTANCES(, zelno::AppInfoEntity)
ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(, zelno::AppInfo)
