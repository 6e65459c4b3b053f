#pragma once

#include "core/logger/logger.h"
#include "features/connection/data/connection_repository.h"
#include "features/connection/model/connection_status.h"
#include "features/connection/notifier/single_call.h"
#include "state/providers.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The connection's state machine. Its value follows the core's status (data); a failed connect, disconnect or
// reconnect sets the error value until the next status arrives. Only one connect runs at a time.
//
//   co_await container.notifier(connectionNotifierProvider).toggleConnection();
class ConnectionNotifier : public StreamNotifier<ConnectionStatus> {
public:
    Stream<ConnectionStatus> build(Ref& ref) override;

    // Connects when disconnected or failed, disconnects when connected. A connect runs on: this completes first.
    virtual QCoro::Task<> toggleConnection();
    // While connected: restarts the core with `profile`, or disconnects when there is none.
    virtual QCoro::Task<> reconnect(std::optional<ProfileEntity> profile);
    // Disconnects while the core runs or starts.
    virtual QCoro::Task<> abortConnection();

private:
    void connect();
    QCoro::Task<> connectThrottled();
    QCoro::Task<> disconnect();
    std::shared_ptr<ConnectionRepository> connectionRepo();
    void onActiveProfileChanged(std::optional<ProfileEntity> profile);
    // The status of a data value; none while loading or failed.
    std::optional<ConnectionStatus> dataStatus() const;
    // The status of the value, or the one a loading or error value carries.
    std::optional<ConnectionStatus> carriedStatus() const;
    void fail(const ConnectionFailure& failure);
    QCoro::Task<> showAlert(ConnectionFailure failure);
    QCoro::Task<> storeStartedByUser(bool value);

    SingleCall m_connectOnce;
    const Logger m_logger = Logger::forType<ConnectionNotifier>();
};

ZELNO_ASYNC_STATE_INSTANCES(extern, ConnectionStatus)
ZELNO_STREAM_NOTIFIER_PROVIDER_INSTANCES(extern, ConnectionNotifier)
extern const StreamNotifierProvider<ConnectionNotifier> connectionNotifierProvider;

// True while the connection's status, or the status its loading or error value carries, is connected.
bool isServiceRunning(Ref& ref);

extern const Provider<bool> serviceRunningProvider;

} // namespace zelno
