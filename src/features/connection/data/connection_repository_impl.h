#pragma once

#include "core/logger/logger.h"
#include "features/connection/data/connection_repository.h"
#include "features/profile/data/profile_path_resolver.h"
#include "state/providers.h"

#include <memory>

namespace zelno {

class ConfigOptionRepository;
class QuorvelCoreService;
class SystemProxyService;

class ConnectionRepositoryImpl final : public ConnectionRepository {
public:
    // `container` outlives the repository; preferences and the dialog service are read from it when needed.
    ConnectionRepositoryImpl(ProviderContainer& container, std::shared_ptr<QuorvelCoreService> coreService,
                             std::shared_ptr<ConfigOptionRepository> configOptionRepository,
                             ProfilePathResolver profilePathResolver, std::shared_ptr<SystemProxyService> systemProxy);

    Stream<ConnectionStatus> watchConnectionStatus() override;
    TaskEither<void, ConnectionFailure> connect(ProfileEntity profile, bool disableMemoryLimit) override;
    TaskEither<void, ConnectionFailure> disconnect() override;
    TaskEither<void, ConnectionFailure> reconnect(ProfileEntity profile, bool disableMemoryLimit) override;
    std::optional<SingboxConfigOption> lastAppliedOption() const override { return m_lastAppliedOption; }

    // Sets the core up once per repository.
    TaskEither<void, ConnectionFailure> setup();
    // Builds the profile's option record, asks for the consents its chain needs and hands it to the core.
    TaskEither<void, ConnectionFailure> applyConfigOption(ProfileEntity profile);

private:
    TaskEither<void, ConnectionFailure> settleConsents(SingboxConfigOption option);
    // Follows the service mode of the options last handed to the core, which now runs.
    QCoro::Task<> followServiceMode();

    ProviderContainer& m_container;
    std::shared_ptr<QuorvelCoreService> m_coreService;
    std::shared_ptr<ConfigOptionRepository> m_configOptionRepository;
    ProfilePathResolver m_profilePathResolver;
    std::shared_ptr<SystemProxyService> m_systemProxy;
    std::optional<SingboxConfigOption> m_lastAppliedOption;
    bool m_initialized = false;
    // A core that stops by itself leaves the desktop pointing nowhere otherwise.
    Subscription m_stopsWithAlert;
    const Logger m_logger = Logger::forType<ConnectionRepositoryImpl>();
};

} // namespace zelno
