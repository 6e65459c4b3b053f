#include "features/profile/model/profile_failure.h"

#include "core/model/error_text.h"

namespace zelno {

QString textOf(const ProfileUnexpectedFailure& failure) {
    return QStringLiteral("ProfileFailure.unexpected(error: ") + errorText(failure.error) +
           QStringLiteral(", stackTrace: ") +
           (failure.stackTrace.isEmpty() ? QStringLiteral("null") : failure.stackTrace) + u')';
}

QString textOf(const ProfileFailure& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

ErrorPair present(const ProfileFailure&, const TextLookup& t) {
    return ErrorPair{.type = t.text(QStringLiteral("errors.profiles.unexpected"))};
}

} // namespace zelno
