/*
 * Flattens a span tree depth first, each span's own text before its children's.
 */
#include "core/localization/text_span.h"

namespace zelno {

QString TextSpan::plainText() const {
    QString result = text;
    for (const TextSpan& child : children)
        result += child.plainText();
    return result;
}

} // namespace zelno
