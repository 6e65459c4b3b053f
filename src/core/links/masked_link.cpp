/*
 * Replaces the query and the user information of links by a fixed mask. maskedLink works on string
 * positions and not on a parsed URL, so a malformed link is masked too; maskedLinksIn finds the
 * links in running text and hands each one to it.
 */
#include "core/links/masked_link.h"

#include <QRegularExpression>

namespace zelno {

QString maskedLink(const QString& link) {
    static const QString mask = QStringLiteral("***");
    QString result = link;
    const auto fragmentStart = result.indexOf(u'#');
    const auto queryStart = result.indexOf(u'?');
    // A "?" behind the "#" is part of the fragment and starts no query.
    if (queryStart >= 0 && (fragmentStart < 0 || queryStart < fragmentStart)) {
        const auto queryEnd = fragmentStart < 0 ? result.size() : fragmentStart;
        result.replace(queryStart + 1, queryEnd - queryStart - 1, mask);
    }
    // Share links carry Base64 user information, which may hold "/"; so it ends at the last "@" before the query or
    // fragment rather than at the first "/".
    const auto schemeEnd = result.indexOf(QStringLiteral("://"));
    const auto authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    // Looked up afresh, because masking the query has moved the fragment.
    auto searchEnd = result.indexOf(u'?', authorityStart);
    const auto hash = result.indexOf(u'#', authorityStart);
    if (searchEnd < 0 || (hash >= 0 && hash < searchEnd))
        searchEnd = hash;
    if (searchEnd < 0)
        searchEnd = result.size();
    const auto at = searchEnd > authorityStart ? result.lastIndexOf(u'@', searchEnd - 1) : -1;
    // An "@" in front of the authority, or none at all, leaves the link without this mask.
    if (at >= authorityStart)
        result.replace(authorityStart, at - authorityStart, mask);
    return result;
}

QString maskedLinksIn(const QString& text) {
    static const QRegularExpression link(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s"'<>()\[\]{}]+)"));
    QString result;
    qsizetype done = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // Copies the text between two links unchanged.
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += maskedLink(match.captured());
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result;
}

} // namespace zelno
