#include "features/settings/data/config_option_failure.h"

#include "core/model/error_text.h"

namespace zelno {

QString textOf(const ConfigOptionUnexpectedFailure& failure) {
    return QStringLiteral("ConfigOptionFailure.unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const ConfigOptionFailure& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

ErrorPair present(const ConfigOptionFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.unexpected"))};
}

} // namespace zelno
