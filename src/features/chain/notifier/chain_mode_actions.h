#pragma once

#include "core/localization/text_lookup.h"
#include "features/chain/model/chain_type.h"
#include "features/profile/model/profile_entity.h"
#include "singbox/model/chain_mode.h"
#include "state/providers.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// One entry of a chain level's mode menu.
struct ChainModeMenuEntry {
    enum class Kind { disable, mode, configuration };
    Kind kind = Kind::disable;
    std::optional<ChainMode> mode{};
    bool dividerAfter = false;

    bool operator==(const ChainModeMenuEntry&) const = default;
};

// What a chain level's mode chip shows and what its menu writes.
class ChainModeActions final {
public:
    ChainModeActions() = delete;

    // Disable, then psiphon, warp, profile; the configuration entry (after a divider) only where asked for.
    static std::vector<ChainModeMenuEntry> menuEntries(bool showConfiguration);
    // The choice the level stands at: "Disable" while the level is not the active one, else its mode's entry. The
    // configuration entry is no choice.
    static bool isCurrent(const ChainModeMenuEntry& entry, ChainType type, ChainStatus status, ChainMode mode);
    // "Disable" while the level is not the active one, else the mode's name.
    static QString chipLabel(ChainType type, ChainStatus status, ChainMode mode, const TextLookup& t);

    // Turns the chain off, but only when this level is the active one.
    static QCoro::Task<> disable(ProviderContainer& container, ChainType type);
    // Sets this level's mode and then makes the level the active one (so the other is off), in this order.
    static QCoro::Task<> choose(ProviderContainer& container, ChainType type, ChainMode mode);
    // The picker over `profiles` for the level's profile mode: a pick stores its identifier, the reset action
    // clears the option (the level then follows the active profile).
    static QCoro::Task<> chooseProfile(ProviderContainer& container, ChainType type,
                                       std::vector<ProfileEntity> profiles);
};

} // namespace zelno
