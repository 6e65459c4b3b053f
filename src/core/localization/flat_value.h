#pragma once

#include "core/localization/text_span.h"

#include <QHash>
#include <QString>
#include <functional>
#include <variant>

namespace zelno {

// The operations that the lookup by dotted key hands out for parameterised, plural and rich keys; they take the
// typed accessor's parameters by name and give the same result.
using ParameterisedText = std::function<QString(const QHash<QString, QString>& params)>;
using PluralText = std::function<QString(qint64 n)>;
using RichText = std::function<TextSpan(const QHash<QString, SpanBuilder>& builders)>;

// What the lookup by dotted key answers: nothing (no such key), a text, or an operation.
using FlatValue = std::variant<std::monostate, QString, ParameterisedText, PluralText, RichText>;

} // namespace zelno
