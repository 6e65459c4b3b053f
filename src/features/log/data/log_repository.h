#pragma once

#include "core/model/exception_handler.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/model/log_failure.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

// The two log files of the working directory.
class LogRepository final {
public:
    explicit LogRepository(LogPathResolver paths);

    // Creates the working directory when it is missing, then empties "box.log" and "app.log" (creating each when it
    // is missing).
    TaskEither<void, LogFailure> init();

private:
    LogPathResolver m_paths;
};

QString textOf(const std::shared_ptr<LogRepository>& repository);

// The repository once its set-up ran; a failed set-up fails the provider with its LogFailure.
QCoro::Task<std::shared_ptr<LogRepository>> buildLogRepository(Ref& ref);

inline const auto logRepositoryProvider =
    FutureProvider<std::shared_ptr<LogRepository>>("logRepositoryProvider", buildLogRepository);

} // namespace zelno
