#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"

#include <QString>
#include <optional>

namespace zelno {

// A profile taken although the engine can serve none of its servers; `kinds` names what it cannot serve, in the
// core's words ("protocol hysteria2, transport grpc").
struct UnusableServers {
    QString kinds;
    friend bool operator==(const UnusableServers&, const UnusableServers&) = default;
};

// The core's note on a profile it took, when the note says the engine can serve none of its servers.
std::optional<UnusableServers> unusableServersOf(const std::optional<QString>& note);

// "None of the profile's servers can be used" over a sentence that the profile was added all the same and why.
ErrorPair present(const UnusableServers& unusable, const TextLookup& t);

} // namespace zelno
