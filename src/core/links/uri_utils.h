#pragma once

#include <QUrl>

namespace zelno {

class UrlLauncher;

// Opening links and files outside the app. Neither operation fails: a link that cannot be opened answers false and
// leaves a warning in the log. Callers decide which links are safe to open; nothing here filters schemes.
class UriUtils final {
public:
    UriUtils() = delete;

    static bool tryLaunch(UrlLauncher& launcher, const QUrl& uri);
    // On the desktop the same as tryLaunch (used to show the folder of the log files).
    static bool tryShareOrLaunchFile(UrlLauncher& launcher, const QUrl& uri);
};

} // namespace zelno
