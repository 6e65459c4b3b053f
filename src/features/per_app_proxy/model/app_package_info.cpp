/*
 * Writes an application as one line of text with its field names; the values go in as they are,
 * without quotes or escapes.
 */
#include "features/per_app_proxy/model/app_package_info.h"

namespace zelno {

QString textOf(const AppPackageInfo& info) {
    return QStringLiteral("AppPackageInfo(packageName: ") + info.packageName + QStringLiteral(", name: ") + info.name +
           QStringLiteral(", iconName: ") + info.iconName + QStringLiteral(", system: ") +
           (info.system ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

} // namespace zelno
