/*
 * Translates between stored rows and profile entities, with header values and the user override
 * kept as text in their columns. In a record to be written, a field that was assigned an empty
 * optional clears its column, while a field that was never assigned leaves the column as it is.
 * The insert record therefore assigns its fields for both kinds of profile, and the update record
 * leaves out what an update must not touch.
 */
#include "features/profile/data/profile_data_mapper.h"

#include "features/profile/model/profile_json.h"

#include <stdexcept>

namespace zelno {

namespace {

// No text gives no headers, which differs from an empty set of them. Parse errors pass through to
// the caller of toEntity.
std::optional<HeaderMap> headersOf(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return HeaderMap::fromJson(parseProfileJson(*text));
}

std::optional<QString> headersText(const std::optional<HeaderMap>& headers) {
    if (!headers)
        return std::nullopt;
    return QString::fromStdString(headers->toJson().dump());
}

std::optional<QString> overrideText(const std::optional<UserOverride>& override) {
    if (!override)
        return std::nullopt;
    return override->toStr();
}

// Needs all four figures. A row with upload, download and total but no expiry yields no
// subscription at all, and its web page and support links are dropped with it.
std::optional<SubscriptionInfo> subscriptionOf(const ProfileEntry& entry) {
    if (!entry.upload || !entry.download || !entry.total || !entry.expire)
        return std::nullopt;
    return SubscriptionInfo{*entry.upload, *entry.download,  *entry.total,
                            *entry.expire, entry.webPageUrl, entry.supportUrl};
}

// The columns both records write for a remote profile: its interval and its subscription figures.
void setRemoteColumns(ProfileEntriesCompanion& record, const RemoteProfileEntity& remote) {
    const auto& info = remote.subInfo;
    // Without options an empty value is still assigned, so an update removes an interval stored
    // earlier.
    record.updateInterval =
        remote.options ? std::optional<Millis>(remote.options->updateInterval) : std::optional<Millis>();
    record.upload = info ? std::optional(info->upload) : std::nullopt;
    record.download = info ? std::optional(info->download) : std::nullopt;
    record.total = info ? std::optional(info->total) : std::nullopt;
    record.expire = info ? std::optional(info->expire) : std::nullopt;
    record.webPageUrl = info ? info->webPageUrl : std::nullopt;
    record.supportUrl = info ? info->supportUrl : std::nullopt;
}

} // namespace

ProfileEntity ProfileDataMapper::toEntity(const ProfileEntry& entry) {
    auto populatedHeaders = headersOf(entry.populatedHeaders);
    auto userOverride = UserOverride::fromStr(entry.userOverride);
    // Decided by the type alone: a link or subscription figures in a local row are ignored.
    if (entry.type == ProfileType::local) {
        return LocalProfileEntity{
            entry.id, entry.active, entry.name, entry.lastUpdate, std::move(populatedHeaders), std::move(userOverride)};
    }
    if (!entry.url)
        throw std::invalid_argument("a remote profile row has no link");
    // A missing interval gives no options at all, not options with a zero interval.
    std::optional<ProfileOptions> options;
    if (entry.updateInterval)
        options = ProfileOptions{*entry.updateInterval};
    return RemoteProfileEntity{entry.id,
                               entry.active,
                               entry.name,
                               *entry.url,
                               entry.lastUpdate,
                               options,
                               subscriptionOf(entry),
                               std::move(populatedHeaders),
                               std::move(userOverride)};
}

ProfileEntriesCompanion ProfileDataMapper::toInsertEntry(const ProfileEntity& profile) {
    auto record = ProfileEntriesCompanion::insert(profile.id(), profile.type(), profile.active(), profile.name(),
                                                  profile.lastUpdate());
    record.populatedHeaders = headersText(profile.populatedHeaders());
    record.userOverride = overrideText(profile.userOverride());
    if (const auto* remote = profile.remote()) {
        record.url = std::optional(remote->url);
        setRemoteColumns(record, *remote);
    } else {
        // An empty remote profile stands in for a local one, so the same helper assigns these
        // columns as empty and the column list stays in one place. The link is set separately
        // because the helper does not write it.
        const RemoteProfileEntity none;
        record.url = std::optional<QString>();
        setRemoteColumns(record, none);
    }
    return record;
}

ProfileEntriesCompanion ProfileDataMapper::toUpdateEntry(const ProfileEntity& profile) {
    ProfileEntriesCompanion record;
    record.name = profile.name();
    record.lastUpdate = profile.lastUpdate();
    record.populatedHeaders = headersText(profile.populatedHeaders());
    record.userOverride = overrideText(profile.userOverride());
    // For a local profile these fields stay unassigned, so the update does not touch the remote
    // columns.
    if (const auto* remote = profile.remote())
        setRemoteColumns(record, *remote);
    return record;
}

} // namespace zelno
