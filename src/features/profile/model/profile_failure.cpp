#include "features/profile/model/profile_failure.h"

#include "core/utils/byte_formatter.h"
#include "state/text_form.h"

namespace zelno {

QString textOf(const ProfileNotFoundFailure&) {
    return QStringLiteral("ProfileFailure.notFound()");
}

QString textOf(const ProfileInvalidConfigFailure& failure) {
    return QStringLiteral("ProfileFailure.invalidConfig(message: ") + describe(failure.message) +
           QStringLiteral(", configOptionFailure: ") + describe(failure.configOptionFailure) + u')';
}

QString textOf(const ProfileCancelByUserFailure& failure) {
    return QStringLiteral("ProfileFailure.cancelByUser(message: ") + describe(failure.message) + u')';
}

QString textOf(const ProfileTooLargeFailure& failure) {
    return QStringLiteral("ProfileFailure.tooLarge(bytes: ") + QString::number(failure.bytes) +
           QStringLiteral(", maxBytes: ") + QString::number(failure.maxBytes) + u')';
}

QString textOf(const CoreNotStartedFailure& failure) {
    return QStringLiteral("CoreNotStartedFailure(reason: ") + failure.reason + u')';
}

ErrorPair present(const CoreNotStartedFailure& failure, const TextLookup& t) {
    return {t.text(QStringLiteral("errors.connectivity.coreNotStarted")), failure.reason};
}

ErrorPair present(const ProfileFailure& failure, const TextLookup& t) {
    struct Presenter {
        const TextLookup& t;
        ErrorPair operator()(const ProfileUnexpectedFailure&) const {
            return {t.text(QStringLiteral("errors.profiles.unexpected"))};
        }
        ErrorPair operator()(const ProfileNotFoundFailure&) const {
            return {t.text(QStringLiteral("errors.profiles.notFound"))};
        }
        ErrorPair operator()(const ProfileInvalidConfigFailure& invalid) const {
            if (invalid.configOptionFailure)
                return present(*invalid.configOptionFailure, t);
            return {t.text(QStringLiteral("errors.profiles.invalidConfig")), invalid.message};
        }
        ErrorPair operator()(const ProfileCancelByUserFailure& cancelled) const {
            return {t.text(QStringLiteral("errors.profiles.canceledByUser")), cancelled.message};
        }
        ErrorPair operator()(const ProfileTooLargeFailure& tooLarge) const {
            return {t.text(QStringLiteral("errors.profiles.tooLarge"),
                           {{QStringLiteral("size"), ByteFormatter::size(tooLarge.bytes)},
                            {QStringLiteral("limit"), ByteFormatter::size(tooLarge.maxBytes)}})};
        }
    };
    return std::visit(Presenter{t}, failure);
}

ProfileFailure unexpectedProfileFailure(std::exception_ptr error, QString stackTrace) {
    return ProfileUnexpectedFailure{{std::move(error), std::move(stackTrace)}};
}

} // namespace zelno
