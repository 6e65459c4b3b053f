#include "features/log/data/log_repository.h"

#include "core/model/failure_error.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace zelno {

namespace {

void empty(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot empty " + path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

LogRepository::LogRepository(LogPathResolver paths)
    : m_paths(std::move(paths)) {}

TaskEither<void, LogFailure> LogRepository::init() {
    return exceptionHandler(
        [this]() -> TaskEither<void, LogFailure> {
            if (!QDir().mkpath(m_paths.directory))
                throw std::runtime_error("cannot create the directory " + m_paths.directory.toStdString());
            empty(m_paths.coreFile());
            empty(m_paths.appFile());
            co_return {};
        },
        [](std::exception_ptr error, QString stackTrace) -> LogFailure {
            return LogUnexpectedFailure{{std::move(error), std::move(stackTrace)}};
        });
}

QString textOf(const std::shared_ptr<LogRepository>& repository) {
    return repository ? QStringLiteral("Instance of 'LogRepository'") : QStringLiteral("null");
}

QCoro::Task<std::shared_ptr<LogRepository>> buildLogRepository(Ref& ref) {
    auto repository = std::make_shared<LogRepository>(ref.read(logPathResolverProvider));
    const auto ready = co_await repository->init();
    if (!ready)
        throwFailure(ready.error());
    co_return repository;
}

} // namespace zelno
