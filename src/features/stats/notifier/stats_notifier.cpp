#include "features/stats/notifier/stats_notifier.h"

#include "features/settings/notifier/service_running_stand_in.h"
#include "features/stats/data/stats_repository.h"

namespace zelno {

Stream<qcore::SystemInfo> StatsNotifier::build(Ref& ref) {
    if (!ref.watch(standin::serviceRunningProvider))
        return Stream<qcore::SystemInfo>::value(qcore::SystemInfo());
    return ref.watch(statsRepositoryProvider)
        ->watchStats()
        .map([](const std::expected<qcore::SystemInfo, StatsFailure>& event) {
            return event ? *event : qcore::SystemInfo();
        });
}

} // namespace zelno
