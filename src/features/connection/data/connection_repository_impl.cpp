/*
 * Drives the core through connecting, reconnecting and disconnecting, and keeps the desktop's
 * proxy settings in step with it. connect() runs the setup, applies the option record and starts
 * the core; reconnect() begins at the option record. A failure returned by one of these steps ends
 * the sequence, and guarded() turns exceptions into the same failure type. m_lastAppliedOption
 * carries the record from applyConfigOption() to followServiceMode(), so the proxy step has to
 * come after it.
 */
#include "features/connection/data/connection_repository_impl.h"

#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/data/system_proxy_service.h"
#include "features/settings/data/config_option_repository.h"
#include "quorvelcore/quorvel_core_service.h"

namespace zelno {

namespace {

ConnectionStatus statusOf(const CoreStatus& status) {
    return std::visit(
        [&status](const auto& active) -> ConnectionStatus {
            using Case = std::decay_t<decltype(active)>;
            if constexpr (std::is_same_v<Case, CoreStatus::Stopping>) {
                return Disconnecting{};
            } else if constexpr (std::is_same_v<Case, CoreStatus::Started>) {
                return Connected{};
            } else if constexpr (std::is_same_v<Case, CoreStatus::Starting>) {
                return Connecting{};
            } else {
                // What is neither stopping, started nor starting counts as disconnected, with a
                // failure attached only when getCoreAlert() finds one.
                const auto failure = CoreStatus::getCoreAlert(status);
                return Disconnected{failure ? std::optional(toConnectionFailure(*failure)) : std::nullopt};
            }
        },
        status.value());
}

std::unexpected<ConnectionFailure> fail(ConnectionFailure failure) {
    return std::unexpected(std::move(failure));
}

// Whatever a step throws becomes the unexpected failure.
template <typename Run> TaskEither<void, ConnectionFailure> guarded(Run run) {
    return exceptionHandler(std::move(run), [](std::exception_ptr error, QString stackTrace) -> ConnectionFailure {
        UnexpectedConnectionFailure failure;
        failure.error = std::move(error);
        failure.stackTrace = std::move(stackTrace);
        return failure;
    });
}

} // namespace

ConnectionRepositoryImpl::ConnectionRepositoryImpl(ProviderContainer& container,
                                                   std::shared_ptr<QuorvelCoreService> coreService,
                                                   std::shared_ptr<ConfigOptionRepository> configOptionRepository,
                                                   ProfilePathResolver profilePathResolver,
                                                   std::shared_ptr<SystemProxyService> systemProxy)
    : m_container(container)
    , m_coreService(std::move(coreService))
    , m_configOptionRepository(std::move(configOptionRepository))
    , m_profilePathResolver(std::move(profilePathResolver))
    , m_systemProxy(std::move(systemProxy)) {
    // The core can stop with an alert without disconnect() having been called, which would leave
    // the desktop pointing at a port that is no longer served. The listener captures the proxy
    // service rather than `this`, so it does not depend on the repository's lifetime.
    m_stopsWithAlert = m_coreService->watchStatus().listen([systemProxy = m_systemProxy](const CoreStatus& status) {
        const auto* stopped = std::get_if<CoreStatus::Stopped>(&status.value());
        if (stopped && stopped->alert)
            detach(systemProxy->restore(), QStringLiteral("restoring the desktop proxy settings"),
                   Logger::forType<ConnectionRepositoryImpl>());
    });
}

QCoro::Task<> ConnectionRepositoryImpl::followServiceMode() {
    // Copied, so the decision and the port come from one record even if the member is replaced
    // during the wait.
    const std::optional<SingboxConfigOption> option = m_lastAppliedOption;
    // Both settings are needed, since the desktop is pointed at the mixed port. In the other cases
    // restore() takes back what an earlier connection may have set.
    if (option && option->setSystemProxy && option->enableMixedPort)
        co_await m_systemProxy->point(static_cast<quint16>(option->mixedPort));
    else
        co_await m_systemProxy->restore();
}

Stream<ConnectionStatus> ConnectionRepositoryImpl::watchConnectionStatus() {
    return m_coreService->watchStatus().map(statusOf);
}

TaskEither<void, ConnectionFailure> ConnectionRepositoryImpl::setup() {
    return guarded([this]() -> TaskEither<void, ConnectionFailure> {
        if (m_initialized)
            co_return {};
        m_logger.debug(QStringLiteral("setting up singbox"));
        const auto setUp = co_await m_coreService->setup();
        if (!setUp)
            co_return fail(unexpectedConnectionFailure(setUp.error()));
        // Set only after success: a failed setup is tried again on the next connect, and a
        // successful one is not repeated.
        m_initialized = true;
        co_return {};
    });
}

// Builds the record, tests what the engine can reach, settles consents and only then hands the
// record over, so the core sees nothing of a record that failed an earlier check.
TaskEither<void, ConnectionFailure> ConnectionRepositoryImpl::applyConfigOption(ProfileEntity profile) {
    return guarded([this, profile = std::move(profile)]() -> TaskEither<void, ConnectionFailure> {
        const auto option = co_await m_configOptionRepository->fullOptionsOverrided(profile.profileOverride());
        if (!option)
            co_return fail(InvalidConfigOption{.message = std::nullopt, .configOptionFailure = option.error()});
        // Before any consent: agreeing to the terms of a service the engine cannot reach would lead nowhere.
        if (const auto unreached = unreachedService(*option, m_container.read(engineReachProvider)))
            co_return fail(EngineCannotReach{*unreached});
        const auto consented = co_await settleConsents(*option);
        if (!consented)
            co_return consented;
        // Stored before the core answers, so lastAppliedOption() returns this record even if the
        // core refuses it. A missing consent or an unreachable service leaves the former record in
        // place.
        m_lastAppliedOption = *option;
        const auto changed = co_await m_coreService->changeOptions(*option);
        // A refused record would leave the core running on options the user did not choose.
        if (!changed)
            co_return fail(unexpectedConnectionFailure(changed.error()));
        co_return {};
    });
}

TaskEither<void, ConnectionFailure> ConnectionRepositoryImpl::settleConsents(SingboxConfigOption option) {
    // Only the level in use counts: the other keeps its mode for later, and a mode kept there is no consent asked for.
    const std::optional<ChainMode> mode = activeChainMode(option);
    // Without an active chain mode there is nothing to agree to.
    if (!mode)
        co_return {};
    auto& dialogs = m_container.notifier(dialogNotifierProvider);
    // The stored flag is read first and written only after acceptance. Declining therefore ends
    // the attempt with a failure, and the question comes up again next time. `mode` holds one
    // value, so at most one of the two licences is asked for in a call.
    if (mode == ChainMode::warp && !m_container.read(Preferences::warpConsentGiven)) {
        if (!co_await dialogs.showWarpLicense())
            co_return fail(MissingWarpLicense{});
        co_await m_container.notifier(Preferences::warpConsentGiven).update(true);
    }
    if (mode == ChainMode::psiphon && !m_container.read(Preferences::psiphonConsentGiven)) {
        if (!co_await dialogs.showPsiphonLicense())
            co_return fail(MissingPsiphonLicense{});
        co_await m_container.notifier(Preferences::psiphonConsentGiven).update(true);
    }
    co_return {};
}

TaskEither<void, ConnectionFailure> ConnectionRepositoryImpl::connect(ProfileEntity profile, bool disableMemoryLimit) {
    // Captured by value because the task can still be running after this function has returned and
    // its parameters are gone.
    return guarded([this, profile = std::move(profile), disableMemoryLimit]() -> TaskEither<void, ConnectionFailure> {
        const auto setUp = co_await setup();
        if (!setUp)
            co_return setUp;
        const auto applied = co_await applyConfigOption(profile);
        if (!applied)
            co_return applied;
        const auto started =
            co_await m_coreService->start(m_profilePathResolver.file(profile.id()), profile.name(), disableMemoryLimit);
        // A start error is mapped to a specific connection failure, whereas errors from setup,
        // changed options, restart and stop are wrapped as unexpected ones.
        if (!started)
            co_return fail(toConnectionFailure(started.error()));
        // Comes after the start, because pointing the desktop at the port earlier would send its
        // traffic to a listener that is not up yet.
        co_await followServiceMode();
        co_return {};
    });
}

TaskEither<void, ConnectionFailure> ConnectionRepositoryImpl::reconnect(ProfileEntity profile,
                                                                        bool disableMemoryLimit) {
    return guarded([this, profile = std::move(profile), disableMemoryLimit]() -> TaskEither<void, ConnectionFailure> {
        // There is no setup() here: reconnecting relies on an earlier connect() having set the
        // core up.
        const auto applied = co_await applyConfigOption(profile);
        if (!applied) {
            // Left running, the core would go on carrying traffic on options the user declined or the core refused.
            co_await m_coreService->stop();
            co_await m_systemProxy->restore();
            // The caller learns why the options were not applied, not how the stop went.
            co_return applied;
        }
        const auto restarted = co_await m_coreService->restart(m_profilePathResolver.file(profile.id()), profile.name(),
                                                               disableMemoryLimit);
        if (!restarted)
            co_return fail(unexpectedConnectionFailure(restarted.error()));
        // The new record may have changed the port or switched the system proxy off, so the
        // desktop settings are brought in line again.
        co_await followServiceMode();
        co_return {};
    });
}

TaskEither<void, ConnectionFailure> ConnectionRepositoryImpl::disconnect() {
    return guarded([this]() -> TaskEither<void, ConnectionFailure> {
        const auto stopped = co_await m_coreService->stop();
        // Runs before the result is checked, so the desktop settings are restored even when the
        // core reports that it could not stop.
        co_await m_systemProxy->restore();
        if (!stopped)
            co_return fail(unexpectedConnectionFailure(stopped.error()));
        co_return {};
    });
}

} // namespace zelno
