/*
 * Hands URLs to the desktop's handlers; canLaunch judges only the URL's form, not whether a
 * handler exists.
 */
#include "platform/desktop_url_launcher.h"

#include <QDesktopServices>

namespace zelno {

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const {
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace zelno
