/*
 * Chooses the source of the traffic figures: one empty record while the service is not running,
 * otherwise the repository's stream with failures replaced by empty records.
 */
#include "features/stats/notifier/stats_notifier.h"

#include "features/connection/notifier/connection_notifier.h"
#include "features/stats/data/stats_repository.h"

namespace zelno {

Stream<qcore::SystemInfo> StatsNotifier::build(Ref& ref) {
    // Watched rather than read, so a change rebuilds the stream.
    if (!ref.watch(serviceRunningProvider))
        return Stream<qcore::SystemInfo>::value(qcore::SystemInfo());
    return ref.watch(statsRepositoryProvider)
        ->watchStats()
        .map([](const std::expected<qcore::SystemInfo, StatsFailure>& event) {
            return event ? *event : qcore::SystemInfo();
        });
}

} // namespace zelno
