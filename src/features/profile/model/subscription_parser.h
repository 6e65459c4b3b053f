#pragma once

#include "core/db/profile_entries_companion.h"
#include "features/profile/model/header_map.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace zelno {

// What a subscription's headers and content say about its profile: the provider header values kept, the name, the
// update interval, the subscription figures and the part of the option record the provider or user sets. Works on
// texts only; the download and the files are the caller's.
class SubscriptionParser final {
public:
    SubscriptionParser() = delete;

    // The response's headers by lower-case name, in the order first received; a header that came more than once
    // keeps its values as a list. Values are read as UTF-8 when they are that, else as Latin-1.
    static HeaderMap responseHeaders(const QList<std::pair<QByteArray, QByteArray>>& headers);
    // The provider headers kept for a profile: those of the response, then those of the content's first lines that
    // the response lacks, limited to the nine known names with a value.
    static HeaderMap populateHeaders(const QString& content, const std::optional<HeaderMap>& remoteHeaders);
    // `profile` with its name, update options and subscription figures derived anew and `now` as its last update.
    // Calls `content` for the profile's content only for a local profile that has no other name; what it throws
    // fails the parse. A local profile whose content names no protocol keeps its name, "Unknown" when it has none.
    static std::expected<ProfileEntity, ProfileFailure> parse(const ProfileEntity& profile, const QDateTime& now,
                                                              const std::function<QString()>& content);
    // The display name of the content's first recognised share link, "WireGuard" for a WireGuard file, else
    // "Unknown".
    static QString protocol(const QString& content);
    // The part of the option record a provider or user sets: the extra-security chain and TLS fragmentation, as
    // compact JSON text ("{}" when neither is asked for).
    static QString profileOverride(const std::optional<HeaderMap>& headers,
                                   const std::optional<UserOverride>& userOverride);
    // profileOverride of the record's stored header values and user override; throws when they cannot be read.
    static QString profileOverrideHelper(const ProfileEntriesCompanion& record);
};

} // namespace zelno
