#pragma once

// Pieces of the row and companion text forms. Links print with their userinfo and query masked: subscription links
// carry tokens there.

#include "core/links/masked_link.h"

#include <QString>
#include <optional>

namespace zelno::RowText {

inline QString text(const QString& value) {
    return value;
}

inline QString number(qint64 value) {
    return QString::number(value);
}

template <typename T, typename F> QString optional(const std::optional<T>& value, F text) {
    return value ? text(*value) : QStringLiteral("null");
}

inline QString optionalLink(const std::optional<QString>& link) {
    return optional(link, maskedLink);
}

} // namespace zelno::RowText
