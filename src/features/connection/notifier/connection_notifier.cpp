/*
 * Turns the repository's status stream into the notifier's value and issues the connect, reconnect
 * and disconnect commands. build() wires up the stream, the vibration and the listener on the
 * active profile. Status changes come back through that stream, so a command that succeeds sets no
 * value itself. A command that fails writes its failure with setState(), and the next status from
 * the stream replaces it. The commands are coroutines: after a suspension they check a Lifetime
 * taken beforehand before they touch ref() or the state again.
 */
#include "features/connection/notifier/connection_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "core/preferences/haptic_service.h"
#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/profile/data/active_profile.h"
#include "quorvelcore/core_restart_signal.h"
#include "quorvelcore/quorvel_core_service.h"

namespace zelno {

// Kept alive so that the connection's state does not go away with its last listener.
const StreamNotifierProvider<ConnectionNotifier> connectionNotifierProvider =
    StreamNotifierProvider<ConnectionNotifier>("connectionNotifierProvider").keepAlive();
const Provider<bool> serviceRunningProvider("serviceRunningProvider", isServiceRunning);

namespace {

using Value = AsyncValue<ConnectionStatus>;
using ActiveValue = AsyncValue<std::optional<ProfileEntity>>;

// An absent status answers false for every case, so callers need no separate check for a loading
// or failed value.
template <typename Case> bool is(const std::optional<ConnectionStatus>& status) {
    return status && std::holds_alternative<Case>(*status);
}

// The active profile of a data value; none while that provider loads or failed.
std::optional<ProfileEntity> profileOf(const ActiveValue* value) {
    return value && value->isData() ? *value->valueOrNull() : std::nullopt;
}

} // namespace

Stream<ConnectionStatus> ConnectionNotifier::build(Ref& ref) {
    // A change of this signal runs build() again, so the status stream is opened anew after a core
    // restart.
    ref.watch(coreRestartSignalProvider);
    ref.listenSelf<Value>([this](const Value* previous, const Value& next) {
        // Both values must be data, so a connection already running when the first status arrives
        // stays silent. Connecting to Connected vibrates; loading to Connected and Connected to
        // Connected do not.
        if (!previous || !previous->isData() || !next.isData())
            return;
        if (std::holds_alternative<Connected>(*previous->valueOrNull()) ||
            !std::holds_alternative<Connected>(*next.valueOrNull()))
            return;
        detach(this->ref().notifier(hapticServiceProvider).heavyImpact(), QStringLiteral("vibrating on connect"),
               m_logger);
    });
    ref.listen(activeProfileProvider, [this](const ActiveValue* previous, const ActiveValue& next) {
        const std::optional<ProfileEntity> before = profileOf(previous);
        const std::optional<ProfileEntity> after = profileOf(&next);
        // Only a replaced or removed profile goes on. A to B and A to none pass; none to A does
        // not, and neither does A to A with other fields changed, because the ids match.
        if (!before || before == after || (after && after->id() == before->id()))
            return;
        onActiveProfileChanged(after);
    });
    const Lifetime owner = lifetime();
    return connectionRepo()->watchConnectionStatus().doOnData([this, owner](const ConnectionStatus& status) {
        const auto* disconnected = std::get_if<Disconnected>(&status);
        // The notifier's value has not taken this status yet, so dataStatus() below still gives
        // the one before it. Connected there and a failure here together mean that a running core
        // was lost.
        if (disconnected && disconnected->connectionFailure) {
            // A running core that stopped on its own (its engine died, say) is news to the user; a failed start is
            // shown by the connect that asked for it.
            if (is<Connected>(dataStatus()))
                detach(showAlert(*disconnected->connectionFailure), QStringLiteral("showing the lost connection"),
                       m_logger);
            // The deferred call runs after the current event, when the notifier may already be
            // gone, hence the second look at the lifetime.
            Scheduler::current().defer([this, owner] {
                if (owner.alive())
                    detach(storeStartedByUser(false), QStringLiteral("storing the started-by-user flag"), m_logger);
            });
        }
        m_logger.info(QStringLiteral("connection status: ") + format(status));
    });
}

void ConnectionNotifier::onActiveProfileChanged(std::optional<ProfileEntity> profile) {
    // With a data value, reconnect() checks for Connected itself and returns at once otherwise. It
    // reads dataStatus(), which is empty for a loading or failed value, so that case needs the
    // path below over the carried status.
    if (state().isData()) {
        detach(reconnect(std::move(profile)), QStringLiteral("reconnecting with the new active profile"), m_logger);
        return;
    }
    // A failed reconnect or disconnect may have left the core running on the profile being replaced.
    if (is<Connected>(carriedStatus()))
        detach(abortConnection(), QStringLiteral("aborting the connection"), m_logger);
}

QCoro::Task<> ConnectionNotifier::toggleConnection() {
    const Lifetime owner = lifetime();
    // Copied before the first suspension, so the branch taken depends on the state at the moment
    // of the tap, not on what it becomes during the vibration.
    const Value value = state();
    if (value.isError()) {
        co_await ref().notifier(hapticServiceProvider).lightImpact();
        if (owner.alive())
            connect();
        co_return;
    }
    const std::optional<ConnectionStatus> status = dataStatus();
    if (is<Disconnected>(status)) {
        co_await ref().notifier(hapticServiceProvider).lightImpact();
        if (!owner.alive())
            co_return;
        // Stored ahead of connect(), whose failure path stores false. The other way round, a quick
        // failure's false could be overwritten by this true.
        co_await storeStartedByUser(true);
        if (owner.alive())
            connect();
    } else if (is<Connected>(status)) {
        co_await ref().notifier(hapticServiceProvider).mediumImpact();
        if (!owner.alive())
            co_return;
        co_await storeStartedByUser(false);
        if (owner.alive())
            co_await disconnect();
    } else if (status) {
        // Statuses in between, such as Connecting, end here and the tap is dropped. A loading
        // value has no data status and passes without a log line.
        m_logger.warning(QStringLiteral("switching status, debounce"));
    }
}

QCoro::Task<> ConnectionNotifier::reconnect(std::optional<ProfileEntity> profile) {
    if (!is<Connected>(dataStatus()))
        co_return;
    if (!profile) {
        m_logger.info(QStringLiteral("no active profile, disconnecting"));
        co_await disconnect();
        co_return;
    }
    const Lifetime owner = lifetime();
    m_logger.info(QStringLiteral("active profile changed, reconnecting"));
    co_await storeStartedByUser(true);
    if (!owner.alive())
        co_return;
    const auto repository = connectionRepo();
    const bool disableMemoryLimit = ref().read(Preferences::disableMemoryLimit);
    const auto reconnected = co_await repository->reconnect(*profile, disableMemoryLimit);
    // On success the new status arrives through the stream, so there is nothing to set here.
    if (reconnected || !owner.alive())
        co_return;
    m_logger.warning(QStringLiteral("error reconnecting"), textOf(reconnected.error()));
    // Options the user declined or the core refused stop the core: the value then says it is stopped, as the core
    // does, not a failure still carrying the connection.
    const CoreStatus& core = ref().read(quorvelCoreServiceProvider)->currentStatus();
    if (std::holds_alternative<CoreStatus::Stopped>(core.value()))
        setState(Value::data(Disconnected{reconnected.error()}));
    else
        fail(reconnected.error());
    co_await showAlert(reconnected.error());
}

QCoro::Task<> ConnectionNotifier::abortConnection() {
    // The carried status counts: after a failed reconnect or disconnect the core may still run.
    const std::optional<ConnectionStatus> status = carriedStatus();
    if (!is<Connected>(status) && !is<Connecting>(status))
        co_return;
    m_logger.debug(QStringLiteral("aborting connection"));
    // disconnect() does not go through m_connectOnce, so it can reach the core while a connect is
    // still waiting for the repository.
    co_await disconnect();
}

void ConnectionNotifier::connect() {
    // The task is not awaited, so connectThrottled() goes on after this returns. The guard stays
    // taken until that coroutine ends, which includes the time it waits for its failure alert.
    m_connectOnce.run([this] { return connectThrottled(); },
                      [this] {
                          m_logger.debug(
                              QStringLiteral("connect called while another connect/disconnect is still running, "
                                             "ignoring"));
                      });
}

QCoro::Task<> ConnectionNotifier::connectThrottled() {
    const Lifetime owner = lifetime();
    std::optional<ConnectionFailure> failure;
    // An exception from loading the profile or from the repository becomes a failure like a
    // returned one, and both share the path below. That path lies outside the handler because
    // co_await is not allowed inside a catch block.
    try {
        const std::optional<ProfileEntity> profile = co_await ref().future(activeProfileProvider);
        if (!owner.alive())
            co_return;
        if (!profile) {
            m_logger.info(QStringLiteral("no active profile, not connecting"));
            co_return;
        }
        const auto repository = connectionRepo();
        const bool disableMemoryLimit = ref().read(Preferences::disableMemoryLimit);
        const auto connected = co_await repository->connect(*profile, disableMemoryLimit);
        if (connected)
            co_return;
        failure = connected.error();
    } catch (...) {
        failure = currentUnexpectedConnectionFailure();
    }
    if (!owner.alive())
        co_return;
    m_logger.warning(QStringLiteral("error connecting"), textOf(*failure));
    // The alert and the stored flag come first and the error value last, so until then the value
    // stays as the stream left it.
    co_await showAlert(*failure);
    if (!owner.alive())
        co_return;
    m_logger.warning(textOf(*failure));
    co_await storeStartedByUser(false);
    if (owner.alive())
        fail(*failure);
}

QCoro::Task<> ConnectionNotifier::disconnect() {
    const Lifetime owner = lifetime();
    const auto repository = connectionRepo();
    const auto disconnected = co_await repository->disconnect();
    if (disconnected || !owner.alive())
        co_return;
    m_logger.warning(QStringLiteral("error disconnecting"), textOf(disconnected.error()));
    // Not awaited, unlike in connectThrottled(): the value turns to the failure right away and the
    // caller does not wait for the alert.
    detach(showAlert(disconnected.error()), QStringLiteral("showing the disconnect failure"), m_logger);
    fail(disconnected.error());
}

std::shared_ptr<ConnectionRepository> ConnectionNotifier::connectionRepo() {
    return ref().read(connectionRepositoryProvider);
}

std::optional<ConnectionStatus> ConnectionNotifier::dataStatus() const {
    const Value& value = state();
    return value.isData() ? std::optional(*value.valueOrNull()) : std::nullopt;
}

std::optional<ConnectionStatus> ConnectionNotifier::carriedStatus() const {
    // Reads past the kind of the value: once fail() has followed Connected, this still gives
    // Connected while dataStatus() gives none.
    const ConnectionStatus* status = state().valueOrNull();
    return status ? std::optional(*status) : std::nullopt;
}

void ConnectionNotifier::fail(const ConnectionFailure& failure) {
    setState(Value::error(makeErrorPtr(failure)));
}

// Takes the failure by value, because a detached alert can outlive the status or result it was
// taken from.
QCoro::Task<> ConnectionNotifier::showAlert(ConnectionFailure failure) {
    const auto translations = ref().read(translationsProvider).requireValue();
    const ErrorPair presented = present(failure, *translations);
    co_await ref().notifier(dialogNotifierProvider).showCustomAlertFromErr(presented.type, presented.message);
}

QCoro::Task<> ConnectionNotifier::storeStartedByUser(bool value) {
    co_await ref().notifier(Preferences::startedByUser).update(value);
}

bool isServiceRunning(Ref& ref) {
    // Watching recomputes the answer with each new value. A failed disconnect therefore leaves it
    // true, through the status the error carries.
    const AsyncValue<ConnectionStatus> value = ref.watch(connectionNotifierProvider);
    const ConnectionStatus* status = value.valueOrNull();
    return status && std::holds_alternative<Connected>(*status);
}

} // namespace zelno

// With an empty first argument these are the definitions for the extern declarations in the
// header, so the templates are instantiated here for the whole program.
ZELNO_ASYNC_STATE_INSTANCES(, zelno::ConnectionStatus)
ZELNO_STREAM_NOTIFIER_PROVIDER_INSTANCES(, zelno::ConnectionNotifier)
