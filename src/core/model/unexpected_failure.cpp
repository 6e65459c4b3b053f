#include "core/model/unexpected_failure.h"

#include "core/model/error_text.h"

namespace zelno {

bool operator==(const UnexpectedFailure& a, const UnexpectedFailure& b) {
    return a.stackTrace == b.stackTrace && sameError(a.error, b.error);
}

QString textOf(const UnexpectedFailure& failure) {
    return QStringLiteral("UnexpectedFailure(error: ") + errorText(failure.error) + QStringLiteral(", stackTrace: ") +
           failure.stackTrace + u')';
}

} // namespace zelno
