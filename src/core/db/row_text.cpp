#include "core/db/row_text.h"

namespace zelno::RowText {

QString maskedLink(const QString& link) {
    static const QString mask = QStringLiteral("***");
    QString result = link;
    const auto fragmentStart = result.indexOf(QLatin1Char('#'));
    const auto queryStart = result.indexOf(QLatin1Char('?'));
    // A "?" after the "#" belongs to the fragment and starts no query.
    if (queryStart >= 0 && (fragmentStart < 0 || queryStart < fragmentStart)) {
        const auto queryEnd = fragmentStart < 0 ? result.size() : fragmentStart;
        result.replace(queryStart + 1, queryEnd - queryStart - 1, mask);
    }
    // Userinfo may itself hold "/" (base64), so it ends at the last "@" before the query or fragment.
    const auto schemeEnd = result.indexOf(QStringLiteral("://"));
    const auto authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    // Positions are looked up again because masking the query may have changed the length.
    auto searchEnd = result.indexOf(QLatin1Char('?'), authorityStart);
    const auto hash = result.indexOf(QLatin1Char('#'), authorityStart);
    if (searchEnd < 0 || (hash >= 0 && hash < searchEnd))
        searchEnd = hash;
    if (searchEnd < 0)
        searchEnd = result.size();
    // Without the guard, a link starting with "?" would search from index -1, which Qt takes as
    // the last character.
    const auto at = searchEnd > authorityStart ? result.lastIndexOf(QLatin1Char('@'), searchEnd - 1) : -1;
    if (at >= authorityStart)
        result.replace(authorityStart, at - authorityStart, mask);
    return result;
}

} // namespace zelno::RowText
