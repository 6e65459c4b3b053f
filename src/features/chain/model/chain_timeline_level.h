#pragma once

#include "core/localization/text_lookup.h"
#include "features/chain/model/chain_type.h"
#include "singbox/model/chain_mode.h"

#include <QString>
#include <array>
#include <optional>

namespace zelno {

// The stations of the chain as the user sees them, in the order traffic passes them.
enum class ChainTimelineLevel { app, extraSecurity, mainProfile, unblocker, filtering };

inline constexpr std::array<ChainTimelineLevel, 5> allChainTimelineLevels{
    ChainTimelineLevel::app, ChainTimelineLevel::extraSecurity, ChainTimelineLevel::mainProfile,
    ChainTimelineLevel::unblocker, ChainTimelineLevel::filtering};

// "ChainTimelineLevel.mainProfile"
QString textOf(ChainTimelineLevel level);

struct ChainTimelineLevelTexts {
    QString title;
    // Empty for the main profile.
    QString msg;
};
ChainTimelineLevelTexts present(ChainTimelineLevel level, const TextLookup& t);

// The chain level a station configures, none for the three fixed ones.
std::optional<ChainType> chainTypeOf(ChainTimelineLevel level);
// Where the "Final IP" marker stands: the extra-security exit while that level is active, else the main profile.
ChainTimelineLevel finalIpLevel(ChainStatus status);
// Every station but the last points on to the next.
bool hasArrowHead(ChainTimelineLevel level);

} // namespace zelno
