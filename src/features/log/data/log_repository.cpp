/*
 * Prepares the log files and offers the core's log as a stream of entries. init has to succeed
 * before logRepositoryProvider hands the repository out. watchLogs passes each buffer of the core
 * through an incremental converter, and clearLogs asks the core to empty its buffer. Exceptions on
 * these paths are turned into LogUnexpectedFailure values.
 */
#include "features/log/data/log_repository.h"

#include "core/model/error_text.h"
#include "features/log/data/incremental_log_converter.h"
#include "quorvelcore/quorvel_core_service.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace zelno {

namespace {

void empty(const QString& path) {
    QFile file(path);
    // Opening for writing creates a missing file, and Truncate drops the content of an existing
    // one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot empty " + path.toStdString() + ": " + file.errorString().toStdString());
    // Log lines name profiles and hosts: the user's alone, also when an earlier version left the file open.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

LogFailure unexpected(std::exception_ptr error, QString stackTrace = {}) {
    return LogUnexpectedFailure{{std::move(error), std::move(stackTrace)}};
}

} // namespace

LogRepository::LogRepository(std::shared_ptr<QuorvelCoreService> coreService, LogPathResolver paths)
    : m_coreService(std::move(coreService))
    , m_paths(std::move(paths)) {}

TaskEither<void, LogFailure> LogRepository::init() {
    return exceptionHandler(
        [this]() -> TaskEither<void, LogFailure> {
            // Must come before the files, since opening a file does not create its directory.
            // mkpath also returns true when the directory already exists.
            if (!QDir().mkpath(m_paths.directory))
                throw std::runtime_error("cannot create the directory " + m_paths.directory.toStdString());
            empty(m_paths.coreFile());
            empty(m_paths.appFile());
            co_return {};
        },
        [](std::exception_ptr error, QString stackTrace) { return unexpected(std::move(error), stackTrace); });
}

Stream<std::expected<QList<LogEntity>, LogFailure>> LogRepository::watchLogs() {
    // The lambdas below hold their own copies of the logger and the converter pointer and not
    // `this`, so they do not depend on the repository's lifetime.
    const Logger logger = m_logger;
    // Remembers the buffer it converted last, so each new buffer costs only its new messages.
    auto converter = std::make_shared<IncrementalLogConverter>();
    const auto entries =
        m_coreService->watchLogs()
            .map([converter](const QList<qcore::LogMessage>& messages) { return converter->convert(messages); })
            .doOnError(
                [logger](ErrorPtr error) { logger.warning(QStringLiteral("error watching logs"), errorText(error)); });
    return handleExceptions(entries, [](std::exception_ptr error, QString stackTrace) {
        return unexpected(std::move(error), std::move(stackTrace));
    });
}

TaskEither<void, LogFailure> LogRepository::clearLogs() {
    return exceptionHandler(
        [this]() -> TaskEither<void, LogFailure> {
            const auto cleared = co_await m_coreService->clearLogs();
            // The core reports failure as a returned text, which is wrapped here; a thrown
            // exception goes through the handler below instead.
            if (!cleared)
                co_return std::unexpected(LogUnexpectedFailure::withText(cleared.error()));
            co_return {};
        },
        [](std::exception_ptr error, QString stackTrace) { return unexpected(std::move(error), stackTrace); });
}

std::shared_ptr<LogRepository> makeLogRepository(Ref& ref) {
    return std::make_shared<LogRepository>(ref.read(quorvelCoreServiceProvider), ref.read(logPathResolverProvider));
}

} // namespace zelno
