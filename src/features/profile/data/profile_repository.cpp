/*
 * Opens single profiles from the database and prepares the configuration folder. Each operation
 * runs as a coroutine inside exceptionHandler, which turns whatever it throws into a
 * ProfileFailure through unexpected(). buildProfileRepository ties this together: it reads the
 * directories and the database from their providers, creates the repository and awaits init()
 * before handing it out.
 */
#include "features/profile/data/profile_repository.h"

#include "core/db/db_provider.h"
#include "core/db/profile_entries_table.h"
#include "core/model/failure_error.h"

#include <QDir>
#include <stdexcept>

namespace zelno {

namespace {

ProfileFailure unexpected(std::exception_ptr error, QString stackTrace) {
    return ProfileUnexpectedFailure{{std::move(error), std::move(stackTrace)}};
}

} // namespace

ProfileRepository::ProfileRepository(std::shared_ptr<Db> db, QString workingDir)
    : m_db(std::move(db))
    , m_workingDir(std::move(workingDir)) {}

QString ProfileRepository::configsDir() const {
    return QDir(m_workingDir).filePath(QStringLiteral("configs"));
}

TaskEither<void, ProfileFailure> ProfileRepository::init() {
    // The lambda reaches the folder through this, so the repository has to outlive the task;
    // buildProfileRepository holds it while awaiting.
    return exceptionHandler(
        [this]() -> TaskEither<void, ProfileFailure> {
            if (!QDir().mkpath(configsDir()))
                throw std::runtime_error("cannot create the directory " + configsDir().toStdString());
            co_return {};
        },
        unexpected);
}

TaskEither<std::optional<ProfileEntity>, ProfileFailure> ProfileRepository::getById(QString id) {
    // Database handle and id are captured by value, so the query does not depend on the
    // repository.
    return exceptionHandler(
        [db = m_db, id]() -> TaskEither<std::optional<ProfileEntity>, ProfileFailure> {
            const ProfileEntriesTable profiles;
            // Named first: GCC 12 destroys an aggregate made inside a co_await expression twice.
            SelectOptions byId{.where = profiles.column(u"id").equals(id), .limit = 1};
            const auto entry = co_await db->selectSingle(profiles, std::move(byId));
            if (!entry)
                co_return std::nullopt;
            co_return ProfileEntity::fromEntry(*entry);
        },
        unexpected);
}

QString textOf(const std::shared_ptr<ProfileRepository>& repository) {
    return repository ? QStringLiteral("Instance of 'ProfileRepository'") : QStringLiteral("null");
}

QCoro::Task<std::shared_ptr<ProfileRepository>> buildProfileRepository(Ref& ref) {
    const auto& directories = ref.read(appDirectoriesProvider).requireValue();
    auto repository = std::make_shared<ProfileRepository>(ref.read(dbProvider), directories.workingDir);
    const auto ready = co_await repository->init();
    // Raises the failure instead of returning it, so no repository is handed out whose folder
    // could not be created.
    if (!ready)
        throwFailure(ready.error());
    co_return repository;
}

} // namespace zelno
