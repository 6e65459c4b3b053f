/*
 * Asks the launcher whether it can open a link, has it do so, and turns an exception thrown by the
 * launcher into a warning and false. Log lines carry the masked link, while the launcher gets the
 * real one.
 */
#include "core/links/uri_utils.h"

#include "core/links/masked_link.h"
#include "core/logger/logger.h"
#include "platform/url_launcher.h"

namespace zelno {

namespace {

const Logger& logger() {
    static const Logger instance(QStringLiteral("UriUtils"));
    return instance;
}

} // namespace

bool UriUtils::tryLaunch(UrlLauncher& launcher, const QUrl& uri) {
    // Worked out before the try block so that both handlers can name the link.
    const QString shown = maskedLink(uri.toString());
    try {
        logger().debug(QStringLiteral("launching [") + shown + u']');
        if (!launcher.canLaunch(uri)) {
            logger().warning(QStringLiteral("can't launch [") + shown + u']');
            return false;
        }
        return launcher.launch(uri);
    } catch (const std::exception& error) {
        logger().warning(QStringLiteral("error launching [") + shown + u']', QString::fromUtf8(error.what()));
        return false;
    } catch (...) {
        logger().warning(QStringLiteral("error launching [") + shown + u']', QStringLiteral("unknown error"));
        return false;
    }
}

bool UriUtils::tryShareOrLaunchFile(UrlLauncher& launcher, const QUrl& uri) {
    return tryLaunch(launcher, uri);
}

} // namespace zelno
