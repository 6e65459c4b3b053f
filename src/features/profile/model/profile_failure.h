#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/failure.h"
#include "core/model/unexpected_failure.h"
#include "features/settings/data/config_option_failure.h"

#include <QString>
#include <exception>
#include <optional>
#include <variant>

namespace zelno {

using ProfileUnexpectedFailure = UnexpectedFailureOf<"ProfileFailure">;

struct ProfileNotFoundFailure {
    friend bool operator==(const ProfileNotFoundFailure&, const ProfileNotFoundFailure&) = default;
};

// The core or the option record refused the profile's configuration.
struct ProfileInvalidConfigFailure : ExpectedFailure {
    std::optional<QString> message = std::nullopt;
    std::optional<ConfigOptionFailure> configOptionFailure = std::nullopt;

    friend bool operator==(const ProfileInvalidConfigFailure&, const ProfileInvalidConfigFailure&) = default;
};

struct ProfileCancelByUserFailure : ExpectedFailure {
    static QString downloadCancelled() {
        return QStringLiteral("HTTP request for getting profile content canceled by user.");
    }

    std::optional<QString> message = downloadCancelled();

    // Every cancellation is the same event.
    friend bool operator==(const ProfileCancelByUserFailure&, const ProfileCancelByUserFailure&) { return true; }
};

// The content is larger than a profile may be; both in bytes.
struct ProfileTooLargeFailure : ExpectedFailure {
    qint64 bytes = 0;
    qint64 maxBytes = 0;

    friend bool operator==(const ProfileTooLargeFailure&, const ProfileTooLargeFailure&) = default;
};

// The profile holds more JSON values than the core reads in one profile; `maxValues` is the core's bound.
struct ProfileTooManyValuesFailure : ExpectedFailure {
    qint64 maxValues = 0;

    friend bool operator==(const ProfileTooManyValuesFailure&, const ProfileTooManyValuesFailure&) = default;
};

// The content names no server at all: no share link and no configuration with a proxy outbound.
struct ProfileNoServerFailure : ExpectedFailure {
    friend bool operator==(const ProfileNoServerFailure&, const ProfileNoServerFailure&) = default;
};

// The core could not be set up, so no configuration can be checked; `reason` is the set-up's own text. Travels as the
// error of the unexpected case.
struct CoreNotStartedFailure {
    QString reason;
    friend bool operator==(const CoreNotStartedFailure&, const CoreNotStartedFailure&) = default;
};

// "CoreNotStartedFailure(reason: <reason>)"
QString textOf(const CoreNotStartedFailure& failure);
// "The core could not be started" with the reason as the message.
ErrorPair present(const CoreNotStartedFailure& failure, const TextLookup& t);

// Why a profile operation failed.
using ProfileFailure = std::variant<ProfileUnexpectedFailure, ProfileNotFoundFailure, ProfileInvalidConfigFailure,
                                    ProfileCancelByUserFailure, ProfileTooLargeFailure, ProfileTooManyValuesFailure,
                                    ProfileNoServerFailure>;

// "ProfileFailure.notFound()", "ProfileFailure.invalidConfig(message: <message>, configOptionFailure: <failure>)",
// "ProfileFailure.cancelByUser(message: <message>)", "ProfileFailure.tooLarge(bytes: <n>, maxBytes: <n>)",
// "ProfileFailure.tooManyValues(maxValues: <n>)", "ProfileFailure.noServer()"; "null" for what is missing. The
// unexpected case and the family take the shared forms.
QString textOf(const ProfileNotFoundFailure& failure);
QString textOf(const ProfileInvalidConfigFailure& failure);
QString textOf(const ProfileCancelByUserFailure& failure);
QString textOf(const ProfileTooLargeFailure& failure);
QString textOf(const ProfileTooManyValuesFailure& failure);
QString textOf(const ProfileNoServerFailure& failure);
// Title and message from the catalogue; an invalid configuration caused by the option record presents that failure.
ErrorPair present(const ProfileFailure& failure, const TextLookup& t);

// The core's refusal of a profile's configuration, "<response code> <reason>": its bound on JSON values and content
// without any outbound become those failures, anything else an invalid configuration with the core's reason.
ProfileFailure configRefusalFailure(const QString& refusal);

// The unexpected case for an error caught at the repository boundary.
ProfileFailure unexpectedProfileFailure(std::exception_ptr error, QString stackTrace = {});
// The same for the exception being handled.
inline ProfileFailure unexpectedProfileFailure() {
    return unexpectedProfileFailure(std::current_exception());
}

} // namespace zelno
