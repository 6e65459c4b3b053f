#pragma once

#include "features/connection/data/connection_repository.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

// Needs the directories loaded. A new repository (set up afresh on its first connect) whenever the core service,
// the option repository, the profile paths or the directories change.
std::shared_ptr<ConnectionRepository> makeConnectionRepository(Ref& ref);

inline const auto connectionRepositoryProvider =
    Provider<std::shared_ptr<ConnectionRepository>>("connectionRepositoryProvider", makeConnectionRepository);

QString textOf(const std::shared_ptr<ConnectionRepository>& repository);

} // namespace zelno
