#pragma once

#include "features/stats/model/stats_failure.h"
#include "qcore.pb.h"
#include "quorvelcore/quorvel_core_service.h"
#include "state/providers.h"

#include <expected>
#include <memory>

namespace zelno {

// The core's traffic figures, each stream error as a left.
class StatsRepository final {
public:
    explicit StatsRepository(std::shared_ptr<QuorvelCoreService> coreService);

    // Throws when the core's stream cannot be opened at all.
    Stream<std::expected<qcore::SystemInfo, StatsFailure>> watchStats();

private:
    std::shared_ptr<QuorvelCoreService> m_coreService;
};

QString textOf(const std::shared_ptr<StatsRepository>& repository);

inline const auto statsRepositoryProvider =
    Provider<std::shared_ptr<StatsRepository>>("statsRepositoryProvider", [](Ref& ref) {
        return std::make_shared<StatsRepository>(ref.watch(quorvelCoreServiceProvider));
    });

} // namespace zelno
