/*
 * Turns the core's note on an accepted profile into the alert shown for it: the kinds read from
 * the note travel in UnusableServers and fill the message's `kinds` placeholder.
 */
#include "features/profile/model/unusable_servers.h"

#include "quorvelcore/unserved_outbounds.h"

namespace zelno {

std::optional<UnusableServers> unusableServersOf(const std::optional<QString>& note) {
    if (!note)
        return std::nullopt;
    const auto kinds = unservedKinds(*note);
    if (!kinds)
        return std::nullopt;
    return UnusableServers{*kinds};
}

ErrorPair present(const UnusableServers& unusable, const TextLookup& t) {
    return {t.text(QStringLiteral("errors.engine.noUsableServer.title")),
            t.text(QStringLiteral("errors.engine.noUsableServer.added"), {{QStringLiteral("kinds"), unusable.kinds}})};
}

} // namespace zelno
