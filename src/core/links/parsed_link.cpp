/*
 * Renders a parsed link as text, passing its url through maskedLink first.
 */
#include "core/links/parsed_link.h"

#include "core/links/masked_link.h"

namespace zelno {

QString textOf(const ParsedLink& link) {
    return QStringLiteral("ParsedLink(name: ") + link.name + QStringLiteral(", url: ") + maskedLink(link.url) + u')';
}

} // namespace zelno
