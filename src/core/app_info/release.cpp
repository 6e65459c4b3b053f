/*
 * Converts the release channel to a name and to a build key, and reads the key compiled into the
 * app back into a channel. Name and key differ for googlePlay, so one cannot stand in for the
 * other.
 */
#include "core/app_info/release.h"

#include "core/app_info/app_build_info.h"

namespace zelno {

QString releaseName(Release release) {
    switch (release) {
    case Release::general:
        return QStringLiteral("general");
    case Release::googlePlay:
        return QStringLiteral("googlePlay");
    }
    return {};
}

QString releaseKey(Release release) {
    switch (release) {
    case Release::general:
        return QStringLiteral("general");
    case Release::googlePlay:
        return QStringLiteral("google-play");
    }
    return {};
}

Release releaseFromKey(const QString& buildKey) {
    // A new enumerator must be added to this list, or its key falls back to general. The text
    // "googlePlay" is a name, not a key, and also gives general.
    for (const Release release : {Release::general, Release::googlePlay})
        if (releaseKey(release) == buildKey)
            return release;
    return Release::general;
}

Release readRelease() {
    return releaseFromKey(QString::fromUtf8(app_build::releaseKey));
}

QString textOf(Release release) {
    return QStringLiteral("Release.") + releaseName(release);
}

} // namespace zelno
