/*
 * Passes on the core service's traffic stream with errors turned into values: each becomes a
 * StatsUnexpectedFailure that holds the exception and its stack trace.
 */
#include "features/stats/data/stats_repository.h"

#include "core/model/exception_handler.h"

namespace zelno {

StatsRepository::StatsRepository(std::shared_ptr<QuorvelCoreService> coreService)
    : m_coreService(std::move(coreService)) {}

Stream<std::expected<qcore::SystemInfo, StatsFailure>> StatsRepository::watchStats() {
    return handleExceptions(m_coreService->watchStats(), [](std::exception_ptr error, QString stackTrace) {
        return StatsFailure{StatsUnexpectedFailure{{std::move(error), std::move(stackTrace)}}};
    });
}

// The text is fixed and tells only a null pointer from a set one.
QString textOf(const std::shared_ptr<StatsRepository>& repository) {
    return repository ? QStringLiteral("Instance of 'StatsRepositoryImpl'") : QStringLiteral("null");
}

} // namespace zelno
