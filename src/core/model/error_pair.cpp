/*
 * Builds the one-line text form of an ErrorPair, with "null" for an absent message.
 */
#include "core/model/error_pair.h"

namespace zelno {

QString textOf(const ErrorPair& pair) {
    return QStringLiteral("ErrorPair(type: ") + pair.type + QStringLiteral(", message: ") +
           pair.message.value_or(QStringLiteral("null")) + u')';
}

} // namespace zelno
