#include "features/log/model/log_failure.h"

#include "core/model/error_text.h"

namespace zelno {

QString textOf(const LogUnexpectedFailure& failure) {
    return QStringLiteral("LogFailure.unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const LogFailure& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

ErrorPair present(const LogFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
