#pragma once

#include <QString>

namespace zelno {

// The channel the app was built for.
enum class Release { general, googlePlay };

// "general" or "googlePlay".
QString releaseName(Release release);
// "general" or "google-play".
QString releaseKey(Release release);
// The release whose key is `buildKey`; general for any other text.
Release releaseFromKey(const QString& buildKey);
// The release fixed when the app was built.
Release readRelease();
// "Release.general"
QString textOf(Release release);

} // namespace zelno
