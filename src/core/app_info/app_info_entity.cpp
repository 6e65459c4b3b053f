/*
 * Formats the app's details as a request header, a short version, a readable block and a debug
 * line. Each text is put together from the fields on every call, and an empty field just leaves a
 * gap.
 */
#include "core/app_info/app_info_entity.h"

namespace zelno {

QString AppInfoEntity::userAgent() const {
    // The leading product token is a literal and does not follow `name`; build number and
    // environment are not sent.
    return QStringLiteral("ZelnoVPN/") + version + QStringLiteral(" (") + operatingSystem +
           QStringLiteral(") like ClashMeta v2ray sing-box");
}

QString AppInfoEntity::presentVersion() const {
    // Version 1.2.0 stays "1.2.0" in prod and becomes "1.2.0 dev" in dev.
    return environment == Environment::prod ? version : version + u' ' + environmentName(environment);
}

QString AppInfoEntity::format() const {
    return name + QStringLiteral(" v") + version + QStringLiteral(" (") + buildNumber + QStringLiteral(") [") +
           environmentName(environment) + QStringLiteral("]\n") + releaseName(release) + QStringLiteral(" release\n") +
           operatingSystem + QStringLiteral(" [") + operatingSystemVersion + u']';
}

QString textOf(const AppInfoEntity& info) {
    return QStringLiteral("AppInfoEntity(name: ") + info.name + QStringLiteral(", version: ") + info.version +
           QStringLiteral(", buildNumber: ") + info.buildNumber + QStringLiteral(", release: ") + textOf(info.release) +
           QStringLiteral(", operatingSystem: ") + info.operatingSystem + QStringLiteral(", operatingSystemVersion: ") +
           info.operatingSystemVersion + QStringLiteral(", environment: ") + textOf(info.environment) + u')';
}

} // namespace zelno
