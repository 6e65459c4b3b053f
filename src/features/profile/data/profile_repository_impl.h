#pragma once

#include "core/logger/logger.h"
#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_parser.h"
#include "features/profile/data/profile_path_resolver.h"
#include "features/profile/data/profile_repository.h"
#include "features/settings/data/config_option_repository.h"
#include "quorvelcore/quorvel_core_service.h"

#include <memory>

namespace zelno {

// The profile repository over the store, the parser, the profile files, the core and the option record. Before a
// profile is stored, the complete option record with its override goes to the core, and the core checks the
// downloaded or edited content and writes the configuration it accepted. Each operation uses a temporary file of
// its own, removed however it ends. Lives in a shared_ptr: a running operation keeps it alive.
class ProfileRepositoryImpl final : public ProfileRepository,
                                    public std::enable_shared_from_this<ProfileRepositoryImpl> {
public:
    ProfileRepositoryImpl(std::shared_ptr<ProfileDao> profileDataSource, ProfilePathResolver profilePathResolver,
                          std::shared_ptr<QuorvelCoreService> singbox,
                          std::shared_ptr<ConfigOptionRepository> configOptionRepository,
                          std::shared_ptr<ProfileParser> profileParser);

    TaskEither<void, ProfileFailure> init() override;
    TaskEither<std::optional<ProfileEntity>, ProfileFailure> getById(QString id) override;
    Stream<std::expected<std::vector<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort sort,
                                                                               SortMode sortMode) override;
    Stream<std::optional<ProfileEntity>> watchActive() override;
    Stream<bool> watchHasAny() override;
    TaskEither<std::optional<UnusableServers>, ProfileFailure>
    addLocal(QString content, std::optional<CancelToken> cancelToken) override;
    TaskEither<std::optional<UnusableServers>, ProfileFailure>
    upsertRemote(QString link, std::optional<UserOverride> userOverride,
                 std::optional<CancelToken> cancelToken) override;
    TaskEither<void, ProfileFailure> update(QString id, std::optional<CancelToken> cancelToken) override;
    TaskEither<void, ProfileFailure> offlineUpdate(ProfileEntity profile, QString content) override;
    TaskEither<void, ProfileFailure> setAsActive(QString id) override;
    TaskEither<void, ProfileFailure> deleteById(QString id, bool wasActive) override;
    TaskEither<QString, ProfileFailure> generateConfig(QString id) override;
    TaskEither<QString, ProfileFailure> getRawConfig(QString id) override;

    // Sends the option record with `overrideJson` merged in to the core, then has the core check the content at
    // `tempPath` and write what it accepts to `path`; a cancelled token stops the core's check. Content the core takes
    // although the engine can serve none of its servers says so.
    TaskEither<std::optional<UnusableServers>, ProfileFailure>
    validateConfig(QString path, QString tempPath, QString overrideJson,
                   std::optional<CancelToken> cancelToken = std::nullopt);

private:
    TaskEither<std::optional<UnusableServers>, ProfileFailure>
    addRemote(QString link, std::optional<UserOverride> userOverride, std::optional<CancelToken> cancelToken);
    TaskEither<std::optional<UnusableServers>, ProfileFailure> updateStored(RemoteProfileEntity profile,
                                                                            std::optional<CancelToken> cancelToken);
    enum class Store { insert, edit };
    // Stores the record that `parsing` yields from the download into `tempPath`, and removes that file however it
    // ends.
    TaskEither<std::optional<UnusableServers>, ProfileFailure>
    storeDownloaded(QString id, QString tempPath, TaskEither<ProfileEntriesCompanion, ProfileFailure> parsing,
                    std::optional<CancelToken> cancelToken, Store store);
    // Stores `record` for the profile `id` once the core accepted the content at `tempPath`; an edited row gone
    // meanwhile is not found, and after a cancel or a failure the row and its configuration stay as they were.
    TaskEither<std::optional<UnusableServers>, ProfileFailure> validateAndStore(QString id, QString tempPath,
                                                                                ProfileEntriesCompanion record,
                                                                                Store store,
                                                                                std::optional<CancelToken> cancelToken);

    std::shared_ptr<ProfileDao> m_profileDataSource;
    ProfilePathResolver m_profilePathResolver;
    std::shared_ptr<QuorvelCoreService> m_singbox;
    std::shared_ptr<ConfigOptionRepository> m_configOptionRepository;
    std::shared_ptr<ProfileParser> m_profileParser;
    const Logger m_logger = Logger::forType<ProfileRepositoryImpl>();
};

} // namespace zelno
