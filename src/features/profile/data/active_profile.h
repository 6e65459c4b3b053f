#pragma once

#include "core/logger/logger.h"
#include "features/profile/model/profile_entity.h"
#include "state/providers.h"

#include <optional>

namespace zelno {

// The profile marked active in the store, or none; every change made anywhere reaches it through the store's
// watched query, without repeats.
class ActiveProfile : public StreamNotifier<std::optional<ProfileEntity>> {
public:
    Stream<std::optional<ProfileEntity>> build(Ref& ref) override;

private:
    const Logger m_logger = Logger::forType<ActiveProfile>();
};

ZELNO_ASYNC_STATE_INSTANCES(extern, std::optional<ProfileEntity>)
ZELNO_STREAM_NOTIFIER_PROVIDER_INSTANCES(extern, ActiveProfile)
extern const StreamNotifierProvider<ActiveProfile> activeProfileProvider;

// Whether any profile is stored; a new value only when that changes.
Stream<bool> watchHasAnyProfile(Ref& ref);

extern const StreamProvider<bool> hasAnyProfileProvider;

} // namespace zelno
