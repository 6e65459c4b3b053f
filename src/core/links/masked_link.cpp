#include "core/links/masked_link.h"

#include "core/links/uri_reference.h"

namespace zelno {

QString maskedLink(const QString& link) {
    static const QString mask = QStringLiteral("***");
    const auto uri = UriReference::parse(link);
    if (!uri)
        return mask;
    QString text;
    if (!uri->scheme().isEmpty())
        text += uri->scheme() + u':';
    if (uri->hasAuthority()) {
        const QString authority = uri->authority();
        const auto at = authority.lastIndexOf(u'@');
        text += QStringLiteral("//") + (at < 0 ? authority : mask + authority.mid(at));
    }
    text += uri->path();
    if (uri->hasQuery())
        text += u'?' + (uri->query().isEmpty() ? QString() : mask);
    if (uri->hasFragment())
        text += u'#' + uri->fragment();
    return text;
}

} // namespace zelno
