/*
 * Turns one location and the state passed in into a decision, leaving every effect to the caller.
 * At most one link is chosen: the location itself, else the pending link, else a url query item.
 * An unfinished intro is settled first, then a visit to the intro path, then import links; what
 * remains is an ordinary link or a plain location.
 */
#include "app/router/redirect.h"

#include "core/links/link_parser.h"

#include <QUrl>
#include <QUrlQuery>

namespace zelno {

namespace {

const QString introPath = QStringLiteral("/intro");
const QString homePath = QStringLiteral("/home");

bool isImportLink(const QString& link) {
    return QUrl(link).host() == QStringLiteral("import");
}

} // namespace

bool isDeepLinkScheme(const QString& scheme) {
    return LinkParser::deepLinkSchemes().contains(scheme);
}

RedirectResult redirect(const RedirectInput& input) {
    RedirectResult result;
    const QUrl location(input.location, QUrl::TolerantMode);

    std::optional<QString> link;
    if (isDeepLinkScheme(location.scheme())) {
        link = input.location;
    } else if (!input.pendingDeepLink.isEmpty()) {
        link = input.pendingDeepLink;
        result.tookPendingDeepLink = true;
    } else {
        const QUrlQuery query(location.query(QUrl::FullyEncoded));
        if (query.hasQueryItem(QStringLiteral("url")))
            link = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    }

    if (!input.introCompleted) {
        // Encoded, so a link's own query and fragment come back whole when the intro reads it.
        result.target =
            link ? introPath + QStringLiteral("?url=") + QString::fromUtf8(QUrl::toPercentEncoding(*link)) : introPath;
        return result;
    }

    if (location.path() == introPath) {
        if (link && isImportLink(*link))
            result.addProfileLink = link;
        else if (link)
            result.droppedLink = link;
        result.target = homePath;
        return result;
    }

    if (link && isImportLink(*link)) {
        result.addProfileLink = link;
        result.target = homePath;
        return result;
    }

    if (!link) {
        // An unknown profile count does not equal false, so the page is left only once the count
        // is known to be zero.
        if (location.path().contains(QStringLiteral("chain-options")) && input.hasAnyProfile == false)
            result.target = QStringLiteral("/settings");
        return result;
    }

    const QUrl target(*link, QUrl::TolerantMode);
    QString next = target.path(QUrl::FullyEncoded);
    if (target.hasQuery())
        next += u'?' + target.query(QUrl::FullyEncoded);
    result.target = next;
    return result;
}

} // namespace zelno
