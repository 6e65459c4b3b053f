/*
 * Gives uniform access to the fields that remote and local profiles share, and describes a profile
 * of either kind as text. The accessors go through one visiting helper, so callers need not ask
 * which kind they hold. Only the text form branches on the kind, placing the fields of its own
 * between a shared head and tail.
 */
#include "features/profile/model/profile_entity.h"

#include "core/db/row_text.h"
#include "core/db/sql_codec.h"
#include "features/profile/model/subscription_parser.h"
#include "state/text_form.h"

namespace zelno {

namespace {

// Both decltype(auto) are needed to pass a reference through; plain auto would copy the field, and
// the accessors would return references to a dead temporary. std::visit also wants the same result
// type for each alternative, so a field read this way must exist with one type in both structs.
template <typename F> decltype(auto) common(const ProfileEntity::Variant& value, F field) {
    return std::visit([&](const auto& profile) -> decltype(auto) { return field(profile); }, value);
}

QString sharedHead(const auto& profile) {
    return QStringLiteral("id: ") + profile.id + QStringLiteral(", active: ") + describe(profile.active) +
           QStringLiteral(", name: ") + profile.name;
}

// Also writes the bracket that closes the one opened in textOf, so it has to come last.
QString sharedTail(const auto& profile) {
    return QStringLiteral(", populatedHeaders: ") + describe(profile.populatedHeaders) +
           QStringLiteral(", userOverride: ") + describe(profile.userOverride) + u')';
}

} // namespace

const QString& ProfileEntity::id() const {
    return common(m_value, [](const auto& profile) -> const QString& { return profile.id; });
}

bool ProfileEntity::active() const {
    return common(m_value, [](const auto& profile) { return profile.active; });
}

const QString& ProfileEntity::name() const {
    return common(m_value, [](const auto& profile) -> const QString& { return profile.name; });
}

const QDateTime& ProfileEntity::lastUpdate() const {
    return common(m_value, [](const auto& profile) -> const QDateTime& { return profile.lastUpdate; });
}

const std::optional<HeaderMap>& ProfileEntity::populatedHeaders() const {
    return common(m_value,
                  [](const auto& profile) -> const std::optional<HeaderMap>& { return profile.populatedHeaders; });
}

const std::optional<UserOverride>& ProfileEntity::userOverride() const {
    return common(m_value,
                  [](const auto& profile) -> const std::optional<UserOverride>& { return profile.userOverride; });
}

QString ProfileEntity::profileOverride() const {
    return SubscriptionParser::profileOverride(populatedHeaders(), userOverride());
}

QString textOf(const ProfileEntity& profile) {
    if (const auto* remote = profile.remote()) {
        return QStringLiteral("ProfileEntity.remote(") + sharedHead(*remote) + QStringLiteral(", url: ") +
               maskedLink(remote->url) + QStringLiteral(", lastUpdate: ") + SqlCodec::dateTimeText(remote->lastUpdate) +
               QStringLiteral(", options: ") + describe(remote->options) + QStringLiteral(", subInfo: ") +
               describe(remote->subInfo) + sharedTail(*remote);
    }
    // The variant has two alternatives, so a profile that is not remote is local and the pointer
    // can be dereferenced.
    const auto& local = *profile.local();
    return QStringLiteral("ProfileEntity.local(") + sharedHead(local) + QStringLiteral(", lastUpdate: ") +
           SqlCodec::dateTimeText(local.lastUpdate) + sharedTail(local);
}

} // namespace zelno
