/*
 * Looks up a response header by a linear, case-blind scan in which the first match wins, and
 * renders a response with its link masked and its body reduced to a size.
 */
#include "core/http_client/http_response.h"

#include "core/links/masked_link.h"

namespace zelno {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString textOf(const HttpResponse& response) {
    return QStringLiteral("HttpResponse(") + QString::number(response.statusCode) + QStringLiteral(", ") +
           maskedLink(response.url.toString()) + QStringLiteral(", ") + QString::number(response.body.size()) +
           QStringLiteral(" bytes)");
}

} // namespace zelno
