#pragma once

#include "core/logger/logger.h"
#include "features/profile/model/profile_entity.h"
#include "state/providers.h"

#include <optional>

namespace zelno {

// The profile marked active in the database, or none; a new value only when it changes.
class ActiveProfile : public StreamNotifier<std::optional<ProfileEntity>> {
public:
    Stream<std::optional<ProfileEntity>> build(Ref& ref) override;

private:
    const Logger m_logger = Logger::forType<ActiveProfile>();
};

inline const auto activeProfileProvider = StreamNotifierProvider<ActiveProfile>("activeProfileProvider");

} // namespace zelno
