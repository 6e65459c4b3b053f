#pragma once

#include "features/chain/model/chain_type.h"
#include "features/profile/model/profile_entity.h"
#include "state/providers.h"

#include <optional>

namespace zelno {

// The profile one chain level goes through: the one whose identifier the level's option stores, or the active
// profile when none is stored or the stored one is gone (its identifier is then stored in the option). Rebuilds when
// the active profile or the option changes.
class ChainProfileNotifier : public AsyncNotifier<std::optional<ProfileEntity>, ChainType> {
public:
    QCoro::Task<std::optional<ProfileEntity>> build(Ref& ref) override;
};

inline const auto chainProfileNotifierProvider =
    AsyncNotifierProvider<ChainProfileNotifier>::family<ChainType>("chainProfileNotifierProvider");

} // namespace zelno
