#pragma once

#include "features/connection/data/connection_repository.h"
#include "features/connection/model/engine_reach.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

// Needs the directories loaded. A new repository (set up afresh on its first connect) whenever the core service,
// the option repository, the profile paths or the directories change.
std::shared_ptr<ConnectionRepository> makeConnectionRepository(Ref& ref);

inline const auto connectionRepositoryProvider =
    Provider<std::shared_ptr<ConnectionRepository>>("connectionRepositoryProvider", makeConnectionRepository);

QString textOf(const std::shared_ptr<ConnectionRepository>& repository);

// What the engine under the core reaches besides proxy servers: the app's engine by default; tests of a core with
// another engine say what theirs reaches.
inline const auto engineReachProvider =
    Provider<EngineReach>("engineReachProvider", [](Ref&) { return EngineReach{}; });

} // namespace zelno
