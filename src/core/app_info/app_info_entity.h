#pragma once

#include "core/app_info/environment.h"
#include "core/app_info/release.h"

#include <QString>

namespace zelno {

// Which app this is and where it runs.
struct AppInfoEntity {
    QString name;
    QString version;
    QString buildNumber;
    Release release = Release::general;
    // "windows" or "linux": the running system.
    QString operatingSystem;
    QString operatingSystemVersion;
    Environment environment = Environment::dev;

    bool operator==(const AppInfoEntity&) const = default;

    // "ZelnoVPN/<version> (<operatingSystem>) like ClashMeta v2ray sing-box", sent with every HTTP request.
    QString userAgent() const;
    // The version, followed by a blank and the environment's name outside prod.
    QString presentVersion() const;
    // Three lines: name, version, build and environment; the release; the system and its version.
    QString format() const;
};

QString textOf(const AppInfoEntity& info);

} // namespace zelno
