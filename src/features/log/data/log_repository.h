#pragma once

#include "core/logger/logger.h"
#include "core/model/exception_handler.h"
#include "core/model/failure_error.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/model/log_entity.h"
#include "features/log/model/log_failure.h"
#include "state/providers.h"

#include <QList>
#include <expected>
#include <memory>

namespace zelno {

class QuorvelCoreService;

// The two log files of the working directory, and the core's log as log entries.
class LogRepository final {
public:
    LogRepository(std::shared_ptr<QuorvelCoreService> coreService, LogPathResolver paths);

    // Creates the working directory when it is missing, then empties "box.log" and "app.log" (creating each when it
    // is missing).
    TaskEither<void, LogFailure> init();
    // The core's newest messages as entries, oldest first, again after every message; an error of the core's
    // stream becomes a left and the stream goes on.
    Stream<std::expected<QList<LogEntity>, LogFailure>> watchLogs();
    // Empties the core's message buffer; the next list holds only what comes after.
    TaskEither<void, LogFailure> clearLogs();

private:
    std::shared_ptr<QuorvelCoreService> m_coreService;
    LogPathResolver m_paths;
    const Logger m_logger = Logger::forType<LogRepository>();
};

std::shared_ptr<LogRepository> makeLogRepository(Ref& ref);

// The repository once its set-up ran; a failed set-up fails the provider with its LogFailure.
inline const auto logRepositoryProvider = FutureProvider<std::shared_ptr<LogRepository>>::withSetUp(
    "logRepositoryProvider", makeLogRepository, &LogRepository::init);

} // namespace zelno
