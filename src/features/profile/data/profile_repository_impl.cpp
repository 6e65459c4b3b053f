/*
 * Adds, updates, watches and deletes profiles, keeping each database row and its configuration
 * file in step. Every add or content update takes the same path: the content lands in a temporary
 * file, the parser derives a record from it, and validateAndStore has the core check it and write
 * the configuration before the row is stored. Guards remove the temporary file and an unfinished
 * configuration on each way out. Coroutines catch exceptions and return them as failures, and a
 * cancel token is checked again after the long steps. init() belongs before other operations,
 * since it deletes files that no row accounts for.
 */
#include "features/profile/data/profile_repository_impl.h"

#include "core/model/error_text.h"
#include "core/model/failure_error.h"
#include "core/preferences/background_io.h"
#include "features/profile/data/profile_data_mapper.h"
#include "features/profile/model/subscription_parser.h"
#include "platform/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace zelno {

namespace {

// Owner read and write only, for temporary files as well as finished configurations.
constexpr auto kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Packs a failure as the error inside an unexpected failure. addLocal reports parse and check
// failures this way, while the remote paths pass them on as they are.
ProfileFailure wrapped(const ProfileFailure& failure) {
    return unexpectedProfileFailure(makeErrorPtr(failure));
}

ProfileFailure invalidConfig(QString message) {
    return ProfileInvalidConfigFailure{{}, std::move(message), std::nullopt};
}

// The error's type picks the overload: a typed option failure keeps its structure here, plain text
// goes into the message field above.
ProfileFailure invalidConfig(ConfigOptionFailure failure) {
    return ProfileInvalidConfigFailure{{}, std::nullopt, std::move(failure)};
}

bool isCancelled(const std::optional<CancelToken>& token) {
    return token && token->isCancelled();
}

QString newId() {
    // Without braces, because configurationId accepts only that spelling; with them, init() would
    // not recognise a configuration that lost its row.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Content the user gave is as private as a downloaded subscription. Content past `maxBytes` is refused unwritten.
QCoro::Task<> writeTempFile(QString path, QString content, qint64 maxBytes = std::numeric_limits<qint64>::max()) {
    // Runs on a pool thread, so it captures copies and shares nothing with the calling coroutine.
    std::function<bool()> write = [path, content, maxBytes] {
        const QByteArray bytes = content.toUtf8();
        // The limit counts UTF-8 bytes, not characters: 9 million Cyrillic letters take 18,000,000
        // bytes and exceed the 16,777,216 that addLocal allows.
        if (bytes.size() > maxBytes)
            throw ProfileContentTooLarge(bytes.size());
        const auto written = saveFileAtomically(path, bytes, kUserOnly);
        if (!written)
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + written.error().toStdString());
        // The value carries no information; failure is reported by throwing.
        return true;
    };
    co_await onIoThread(std::move(write));
}

// Removes a file when the operation that made it ends, however it ends.
class RemovedOnExit final {
public:
    explicit RemovedOnExit(QString path)
        : m_path(std::move(path)) {}
    // Removing a file that does not exist merely returns false, so a guard can be set up before
    // anything is written to its path.
    ~RemovedOnExit() {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    // A copy would delete the file at its own end while the original still guards it.
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;
    // Keeps the file after all.
    void keep() { m_path.clear(); }

private:
    // Empty once keep() was called, which turns the destructor into a no-op.
    QString m_path;
};

// Lets a mapping error escape, unlike readableEntity, so callers run it inside their try block and
// report a damaged row as a failure.
std::optional<ProfileEntity> entityOf(const std::optional<ProfileEntry>& entry) {
    if (!entry)
        return std::nullopt;
    return ProfileDataMapper::toEntity(*entry);
}

// A row that cannot be read (a damaged user override, a remote row without its link) is left out of what is watched,
// with a log line, instead of failing the list, the active profile and so every start.
std::optional<ProfileEntity> readableEntity(const ProfileEntry& entry, const Logger& logger) {
    try {
        return ProfileDataMapper::toEntity(entry);
    } catch (...) {
        logger.warning(QStringLiteral("skipping the unreadable profile [") + entry.id + u']',
                       errorText(std::current_exception()));
        return std::nullopt;
    }
}

} // namespace

ProfileRepositoryImpl::ProfileRepositoryImpl(std::shared_ptr<ProfileDao> profileDataSource,
                                             ProfilePathResolver profilePathResolver,
                                             std::shared_ptr<QuorvelCoreService> singbox,
                                             std::shared_ptr<ConfigOptionRepository> configOptionRepository,
                                             std::shared_ptr<ProfileParser> profileParser)
    : m_profileDataSource(std::move(profileDataSource))
    , m_profilePathResolver(std::move(profilePathResolver))
    , m_singbox(std::move(singbox))
    , m_configOptionRepository(std::move(configOptionRepository))
    , m_profileParser(std::move(profileParser)) {}

TaskEither<void, ProfileFailure> ProfileRepositoryImpl::init() {
    // Holds the repository alive while the coroutine is suspended; this requires that a shared_ptr
    // owns it.
    const auto self = shared_from_this();
    const QString directory = m_profilePathResolver.directory();
    const auto dao = m_profileDataSource;
    try {
        if (!QDir().mkpath(directory))
            throw std::runtime_error("cannot create the directory " + directory.toStdString());
        // Configurations often carry access tokens: the folder and what it holds stay the user's alone, also when
        // an earlier version left them open.
        QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Read before any file is touched: if the database cannot be read, the exception skips the
        // sweep. Carrying on without the ids would make every configuration look orphaned and
        // delete it.
        const QSet<QString> ids = co_await dao->ids();
        const QDir configs(directory);
        // Matched by hand: a name filter compiles a regular expression, which costs every start half a MiB of code.
        for (const QString& name : configs.entryList(QDir::Files | QDir::Hidden)) {
            // An operation cut off by a kill leaves its temporary files, and a configuration whose row it never
            // stored; nothing runs yet that could still need them.
            const auto id = ProfilePathResolver::configurationId(name);
            // Only a name that is a profile id can count as orphaned. A file such as "notes.json"
            // has no id, so it stays and just gets the stricter permissions below.
            if (ProfilePathResolver::isLeftover(name) || (id && !ids.contains(*id))) {
                m_logger.info(QStringLiteral("removing the leftover [") + name + u']');
                QFile::remove(configs.filePath(name));
            } else if (name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
                QFile::setPermissions(configs.filePath(name), kUserOnly);
            }
        }
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    co_return {};
}

TaskEither<std::optional<ProfileEntity>, ProfileFailure> ProfileRepositoryImpl::getById(QString id) {
    const auto dao = m_profileDataSource;
    try {
        const auto entry = co_await dao->getById(id);
        co_return entityOf(entry);
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
}

Stream<std::expected<std::vector<ProfileEntity>, ProfileFailure>> ProfileRepositoryImpl::watchAll(ProfilesSort sort,
                                                                                                  SortMode sortMode) {
    // Copied into the mapping function, so the stream can log without reaching back into the
    // repository.
    const Logger logger = m_logger;
    const auto entities =
        m_profileDataSource->watchAll(sort, sortMode).map([logger](const std::vector<ProfileEntry>& rows) {
            std::vector<ProfileEntity> profiles;
            profiles.reserve(rows.size());
            for (const auto& row : rows) {
                // Skipped rows make the list shorter than the query result; the order of the
                // others is kept.
                if (auto profile = readableEntity(row, logger))
                    profiles.push_back(std::move(*profile));
            }
            return profiles;
        });
    // Errors of the query itself arrive as failure values in the stream, since unreadable rows
    // were already dropped above.
    return handleExceptions(entities, [](std::exception_ptr error) { return unexpectedProfileFailure(error); });
}

Stream<std::optional<ProfileEntity>> ProfileRepositoryImpl::watchActive() {
    const Logger logger = m_logger;
    return m_profileDataSource->watchActiveProfile().map([logger](const std::optional<ProfileEntry>& entry) {
        // An active row that cannot be read looks the same to listeners as having no active
        // profile.
        return entry ? readableEntity(*entry, logger) : std::nullopt;
    });
}

Stream<bool> ProfileRepositoryImpl::watchHasAny() {
    // Counts of 0, 1, 2, 0 come out as false, true, false: going from one profile to two changes
    // nothing for listeners.
    return m_profileDataSource->watchProfilesCount().map([](qint64 count) { return count != 0; }).distinct();
}

// Has the core check the content at tempPath and write the resulting configuration to path. The
// steps depend on their order: the core must be set up before it takes options, and the options,
// merged with the profile's override, must be in place before the check that uses them. The first
// step to fail ends the sequence with its own kind of failure.
TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::validateConfig(QString path, QString tempPath, QString overrideJson,
                                      std::optional<CancelToken> cancelToken) {
    const auto options = m_configOptionRepository;
    const auto core = m_singbox;
    try {
        // A core that could not be set up (its port taken, say) says why, not that its client is missing.
        if (!core->coreInterface().isInitialized()) {
            const auto setUp = co_await core->setup();
            if (!setUp)
                co_return std::unexpected(unexpectedProfileFailure(makeErrorPtr(CoreNotStartedFailure{setUp.error()})));
        }
        const auto record = co_await options->fullOptionsOverrided(overrideJson);
        if (!record)
            co_return std::unexpected(invalidConfig(record.error()));
        const auto changed = co_await core->changeOptions(*record);
        if (!changed)
            co_return std::unexpected(invalidConfig(changed.error()));
        const auto checked = co_await core->validateConfigByPath(path, tempPath, cancelToken);
        if (!checked)
            co_return std::unexpected(configRefusalFailure(checked.error()));
        // The core created this file, so its permissions are narrowed afterwards; it can hold
        // access tokens just like the content it came from.
        QFile::setPermissions(path, kUserOnly);
        co_return unusableServersOf(*checked);
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
}

TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::addLocal(QString content, std::optional<CancelToken> cancelToken) {
    const auto self = shared_from_this();
    const QString id = newId();
    const QString tempPath = m_profilePathResolver.tempFile(id);
    const auto parser = m_profileParser;
    // Set up before the write, so a write that fails halfway is cleaned up too. It lives to the
    // end of the coroutine because the core still reads the file during validation.
    RemovedOnExit temp(tempPath);
    // Placeholder, since the result has to exist outside the try block; it is either overwritten
    // by the parser or left behind by an early return.
    std::expected<ProfileEntriesCompanion, ProfileFailure> record = std::unexpected(ProfileNotFoundFailure{});
    try {
        co_await writeTempFile(tempPath, content, ProfileParser::maxContentBytes);
        record = co_await parser->addLocal(content, id, tempPath);
    } catch (const ProfileContentTooLarge& tooLarge) {
        // Returned unwrapped, so the caller can tell the size limit and the actual size from an
        // ordinary error.
        co_return std::unexpected(tooLarge.failure());
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    if (!record)
        co_return std::unexpected(wrapped(record.error()));
    // The token is passed as a copy because the next check still needs it.
    const auto stored = co_await validateAndStore(id, tempPath, std::move(*record), Store::insert, cancelToken);
    // After a cancel the failure goes out unwrapped, so the caller can recognise it as the user's
    // own decision and not as an error.
    if (!stored && isCancelled(cancelToken))
        co_return std::unexpected(stored.error());
    if (!stored)
        co_return std::unexpected(wrapped(stored.error()));
    co_return *stored;
}

TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::upsertRemote(QString link, std::optional<UserOverride> userOverride,
                                    std::optional<CancelToken> cancelToken) {
    const auto self = shared_from_this();
    const auto dao = m_profileDataSource;
    std::optional<ProfileEntity> stored;
    try {
        stored = entityOf(co_await dao->getByUrl(link));
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    // A match that is not a remote profile has no link to update from, so the link is added as
    // new.
    if (!stored || !stored->remote())
        co_return co_await addRemote(std::move(link), std::move(userOverride), std::move(cancelToken));
    RemoteProfileEntity profile = *stored->remote();
    // Without a new override the stored one stays in the copy and is applied again.
    if (userOverride)
        profile.userOverride = std::move(userOverride);
    co_return co_await updateStored(std::move(profile), std::move(cancelToken));
}

TaskEither<void, ProfileFailure> ProfileRepositoryImpl::update(QString id, std::optional<CancelToken> cancelToken) {
    const auto self = shared_from_this();
    std::optional<ProfileEntity> stored;
    try {
        stored = entityOf(co_await m_profileDataSource->getById(id));
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    // A local profile has no link to fetch, so it is answered like an unknown id.
    if (!stored || !stored->remote())
        co_return std::unexpected(ProfileNotFoundFailure{});
    // The result about unusable servers is dropped here; this operation reports only success or
    // failure.
    const auto updated = co_await updateStored(*stored->remote(), std::move(cancelToken));
    if (!updated)
        co_return std::unexpected(updated.error());
    co_return {};
}

TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::addRemote(QString link, std::optional<UserOverride> userOverride,
                                 std::optional<CancelToken> cancelToken) {
    const QString id = newId();
    const QString tempPath = m_profilePathResolver.tempFile(id);
    // The parser gets a copy of the token, because storeDownloaded checks the same token once the
    // download is over.
    auto parsing = m_profileParser->addRemote(id, tempPath, std::move(link), std::move(userOverride), cancelToken);
    co_return co_await storeDownloaded(id, tempPath, std::move(parsing), std::move(cancelToken), Store::insert);
}

TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::updateStored(RemoteProfileEntity profile, std::optional<CancelToken> cancelToken) {
    // Taken before the profile is moved into the parser below.
    const QString id = profile.id;
    const QString tempPath = m_profilePathResolver.tempFile(id);
    auto parsing = m_profileParser->updateRemote(std::move(profile), tempPath, cancelToken);
    co_return co_await storeDownloaded(id, tempPath, std::move(parsing), std::move(cancelToken), Store::edit);
}

// Shared end of adding and updating a remote profile: waits for the parser's record, whose content
// the parser has put at tempPath, then validates and stores it. The guard covers both stages, so
// the temporary file is gone whether the download, the check or the store ends the operation.
TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::storeDownloaded(QString id, QString tempPath,
                                       TaskEither<ProfileEntriesCompanion, ProfileFailure> parsing,
                                       std::optional<CancelToken> cancelToken, Store store) {
    RemovedOnExit temp(tempPath);
    auto record = co_await std::move(parsing);
    if (!record)
        co_return std::unexpected(record.error());
    // A cancel while the subscription's lines were fetched is the user's too, though the content itself arrived.
    if (isCancelled(cancelToken))
        co_return std::unexpected(ProfileCancelByUserFailure{});
    co_return co_await validateAndStore(id, tempPath, std::move(*record), store, std::move(cancelToken));
}

// Validates the content at tempPath, then stores row and configuration together as far as
// possible. An insert has no earlier configuration to protect and lets the core write straight to
// the final path. An edit goes in three steps: check into a second temporary file, change the row,
// rename over the old configuration. A process killed before the rename leaves only a ".tmp.json"
// file, which init() removes at the next start.
TaskEither<std::optional<UnusableServers>, ProfileFailure>
ProfileRepositoryImpl::validateAndStore(QString id, QString tempPath, ProfileEntriesCompanion record, Store store,
                                        std::optional<CancelToken> cancelToken) {
    const QString path = m_profilePathResolver.file(id);
    // An edited profile keeps its configuration until its row holds the new details: the core writes the new one
    // beside it, and it takes the old one's place only then.
    const QString written = store == Store::insert ? path : m_profilePathResolver.tempFile(id);
    const auto dao = m_profileDataSource;
    // The configuration the core writes must not outlive a failed or cancelled operation.
    RemovedOnExit newConfig(written);
    try {
        // The override comes from the new record, not from the stored row, so the check runs with
        // the settings about to be saved.
        const auto valid =
            co_await validateConfig(written, tempPath, SubscriptionParser::profileOverrideHelper(record), cancelToken);
        // A cancel while the core parsed stops the operation however the parse ended: the user has left it.
        if (isCancelled(cancelToken))
            co_return std::unexpected(ProfileCancelByUserFailure{});
        if (!valid)
            co_return std::unexpected(valid.error());
        // Reached only with an accepted configuration, so a refused one leaves the database
        // untouched.
        if (store == Store::insert) {
            co_await dao->insert(record);
        } else {
            // False means the row vanished while the core was checking. Stopping before the rename
            // keeps a deleted profile from getting a configuration file again.
            if (!co_await dao->edit(id, record))
                co_return std::unexpected(ProfileNotFoundFailure{});
            std::error_code error;
            // Replaces an existing target, which QFile::rename refuses to do. Both names lie in
            // the same folder, so nothing has to be copied across file systems.
            std::filesystem::rename(written.toStdU16String(), path.toStdU16String(), error);
            if (error)
                throw std::runtime_error("cannot replace " + path.toStdString() + ": " + error.message());
        }
        // Must come last. After an insert the guard still points at the final file, and without
        // this call the destructor would delete the configuration just stored.
        newConfig.keep();
        co_return *valid;
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
}

TaskEither<void, ProfileFailure> ProfileRepositoryImpl::offlineUpdate(ProfileEntity profile, QString content) {
    const auto self = shared_from_this();
    const auto dao = m_profileDataSource;
    std::optional<ProfileEntity> stored;
    try {
        // The edit starts from the row as it is now; of the caller's profile only id, type and
        // override are used, so an outdated copy cannot bring back old values of other fields.
        stored = entityOf(co_await dao->getById(profile.id()));
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    if (!stored || stored->type() != profile.type())
        co_return std::unexpected(ProfileNotFoundFailure{});
    if (!profile.userOverride())
        m_logger.warning(QStringLiteral("Updaing profile content with \"userOverride\" == null"));
    const QString id = stored->id();
    const QString tempPath = m_profilePathResolver.tempFile(id);
    RemovedOnExit temp(tempPath);
    std::expected<ProfileEntriesCompanion, ProfileFailure> record = std::unexpected(ProfileNotFoundFailure{});
    try {
        // No size limit is passed, so the default, the largest qint64, applies, unlike in
        // addLocal.
        co_await writeTempFile(tempPath, content);
        ProfileEntity edited = *stored;
        // Works on the variant inside edited, so the one assignment serves local and remote
        // profiles. A missing override clears the stored one.
        std::visit([&profile](auto& copy) { copy.userOverride = profile.userOverride(); }, edited.variant());
        record = ProfileParser::offlineUpdate(edited, tempPath);
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    if (!record)
        co_return std::unexpected(record.error());
    // No token: once started, this edit cannot be cancelled.
    const auto replaced = co_await validateAndStore(id, tempPath, std::move(*record), Store::edit, std::nullopt);
    if (!replaced)
        co_return std::unexpected(replaced.error());
    co_return {};
}

TaskEither<void, ProfileFailure> ProfileRepositoryImpl::setAsActive(QString id) {
    const auto dao = m_profileDataSource;
    try {
        // Only the active flag is set, so the edit carries no other values for the row.
        ProfileEntriesCompanion active;
        active.active = true;
        // The result is ignored, which makes an unknown id a success without effect.
        co_await dao->edit(id, active);
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    co_return {};
}

TaskEither<void, ProfileFailure> ProfileRepositoryImpl::deleteById(QString id, bool wasActive) {
    const auto dao = m_profileDataSource;
    const QString path = m_profilePathResolver.file(id);
    try {
        // The row goes first. If the file then cannot be removed, it is an orphan that init()
        // finds by its missing id; the reverse order could leave a profile without its
        // configuration.
        co_await dao->deleteById(id, wasActive);
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
    // The row is gone either way; a configuration that is missing already leaves nothing to remove.
    if (QFile::exists(path) && !QFile::remove(path))
        co_return std::unexpected(unexpectedProfileFailure(
            std::make_exception_ptr(std::runtime_error("cannot remove " + path.toStdString()))));
    co_return {};
}

TaskEither<QString, ProfileFailure> ProfileRepositoryImpl::generateConfig(QString id) {
    const auto core = m_singbox;
    const QString path = m_profilePathResolver.file(id);
    try {
        // Works from the stored configuration, not from the text the user or the provider
        // supplied.
        const auto config = co_await core->generateFullConfigByPath(path);
        if (!config)
            co_return std::unexpected(unexpectedProfileFailure(makeErrorPtr(config.error())));
        QString text = *config;
        co_return text;
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
}

TaskEither<QString, ProfileFailure> ProfileRepositoryImpl::getRawConfig(QString id) {
    const QString path = m_profilePathResolver.file(id);
    // Captures the path alone, as it runs on a pool thread; an exception thrown there is expected
    // back at the co_await below, where it becomes a failure.
    std::function<QString()> read = [path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        return QString::fromUtf8(file.readAll());
    };
    try {
        QString text = co_await onIoThread(std::move(read));
        co_return text;
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
}

} // namespace zelno
