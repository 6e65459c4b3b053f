#include "features/stats/model/stats_failure.h"

#include "core/model/error_text.h"

namespace zelno {

QString textOf(const StatsUnexpectedFailure& failure) {
    return QStringLiteral("StatsFailure.unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const StatsFailure& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

ErrorPair present(const StatsFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
