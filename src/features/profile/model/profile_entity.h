#pragma once

#include "core/db/profile_type.h"
#include "features/profile/model/header_map.h"
#include "features/profile/model/profile_options.h"
#include "features/profile/model/subscription_info.h"
#include "features/profile/model/user_override.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

namespace zelno {

// A profile downloaded from a subscription link.
struct RemoteProfileEntity {
    // Version-4 UUID; also the base name of the profile's configuration files.
    QString id = {};
    bool active = false;
    QString name = {};
    // As it was given to the add, untrimmed.
    QString url = {};
    QDateTime lastUpdate = {};
    // None when no update interval is known.
    std::optional<ProfileOptions> options = std::nullopt;
    std::optional<SubscriptionInfo> subInfo = std::nullopt;
    std::optional<HeaderMap> populatedHeaders = std::nullopt;
    std::optional<UserOverride> userOverride = std::nullopt;

    friend bool operator==(const RemoteProfileEntity&, const RemoteProfileEntity&) = default;
};

// A profile made from pasted text or a file's content.
struct LocalProfileEntity {
    QString id = {};
    bool active = false;
    QString name = {};
    QDateTime lastUpdate = {};
    std::optional<HeaderMap> populatedHeaders = std::nullopt;
    std::optional<UserOverride> userOverride = std::nullopt;

    friend bool operator==(const LocalProfileEntity&, const LocalProfileEntity&) = default;
};

// A profile of either kind; code that needs the kind tests remote() or local().
class ProfileEntity final {
public:
    using Variant = std::variant<RemoteProfileEntity, LocalProfileEntity>;

    ProfileEntity(RemoteProfileEntity remote)
        : m_value(std::move(remote)) {}
    ProfileEntity(LocalProfileEntity local)
        : m_value(std::move(local)) {}

    const QString& id() const;
    bool active() const;
    const QString& name() const;
    const QDateTime& lastUpdate() const;
    const std::optional<HeaderMap>& populatedHeaders() const;
    const std::optional<UserOverride>& userOverride() const;
    ProfileType type() const { return remote() ? ProfileType::remote : ProfileType::local; }

    const RemoteProfileEntity* remote() const { return std::get_if<RemoteProfileEntity>(&m_value); }
    const LocalProfileEntity* local() const { return std::get_if<LocalProfileEntity>(&m_value); }
    const Variant& variant() const { return m_value; }
    Variant& variant() { return m_value; }

    // The part of the option record this profile's provider and user set, as compact JSON text.
    QString profileOverride() const;

    friend bool operator==(const ProfileEntity&, const ProfileEntity&) = default;

private:
    Variant m_value;
};

// "ProfileEntity.remote(id: ..., active: true, name: ..., url: <masked link>, lastUpdate: ..., ...)"
QString textOf(const ProfileEntity& profile);

} // namespace zelno
