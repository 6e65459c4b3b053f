#pragma once

#include "core/http_client/cancel_token.h"
#include "core/logger/logger.h"
#include "core/model/exception_handler.h"
#include "qcore.pb.h"
#include "quorvelcore/core_connection_failure.h"
#include "quorvelcore/core_interface.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/core_status.h"
#include "singbox/model/log_level.h"
#include "singbox/model/singbox_config_option.h"
#include "state/behavior_subject.h"
#include "state/providers.h"
#include "state/publish_subject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

class CoreLogFile;

// The one gateway to the core: sets it up, wraps every core call as an either-task and every core stream as a
// Stream, keeps the last known status and the newest core log messages, and replays both to new listeners;
// appends each core log message, its links masked, to "box.log".
// Everything runs on the UI thread. No operation throws: whatever goes wrong (no client before the first set-up, a
// call the core does not answer) is its left, a text or, for `start`, the unexpected connection failure. Lives in a
// shared_ptr (see quorvelCoreServiceProvider): its streams hold it weakly, and a call in flight holds it strongly,
// so a call may outlive the provider that made the service; it then leaves that provider's ref alone.
class QuorvelCoreService final : public std::enable_shared_from_this<QuorvelCoreService> {
public:
    static constexpr int maxLogs = 300;

    // `ref` is the ref of the provider that made the service: it reads the other providers at the moment of use,
    // while that provider exists.
    QuorvelCoreService(Ref& ref, std::unique_ptr<CoreInterface> coreInterface);
    ~QuorvelCoreService();
    QuorvelCoreService(const QuorvelCoreService&) = delete;
    QuorvelCoreService& operator=(const QuorvelCoreService&) = delete;

    // Sets up the core; on failure logs, publishes stopped and shows an error toast. Never fails.
    QCoro::Task<void> init();
    TaskEither<void, QString> setup();
    TaskEither<void, CoreConnectionFailure> start(QString path, QString name, bool disableMemoryLimit);
    TaskEither<void, QString> stop();
    TaskEither<void, QString> restart(QString path, QString name, bool disableMemoryLimit);
    TaskEither<void, QString> changeOptions(SingboxConfigOption option);
    // A cancelled token stops the core's parse, and the configuration is not written. A profile the core took may come
    // with its note: why the engine can serve none of its outbounds.
    TaskEither<std::optional<QString>, QString>
    validateConfigByPath(QString path, QString tempPath, std::optional<CancelToken> cancelToken = std::nullopt);
    // The complete configuration made from the file at `path` and the options last sent.
    TaskEither<QString, QString> generateFullConfigByPath(QString path);
    // Fails with the text of the call's error when the core does not answer within 1 second.
    TaskEither<void, QString> selectOutbound(QString groupTag, QString outboundTag);
    TaskEither<void, QString> urlTest(QString tag);
    TaskEither<qcore::LANIPResponse, QString> getLANIP();
    TaskEither<void, QString> clearLogs();

    // The latest status first, then every later one; (re)starts the core status listener on each listen.
    Stream<CoreStatus> watchStatus();
    // The log buffer (oldest first, at most maxLogs), latest first, then after every message; empty before set-up.
    Stream<QList<qcore::LogMessage>> watchLogs();
    // The main outbound groups, each with its first outbound only (the active one), beginning with the last known
    // list; empty before set-up.
    Stream<QList<qcore::OutboundGroup>> watchActiveGroups();
    // The first group of the proxies view, or none; empty before set-up.
    // The listing's first group, sharing the listing; none when the listing is empty.
    Stream<std::shared_ptr<const qcore::OutboundGroup>> watchGroup();
    // Traffic figures as the core sends them; throws MissingCoreClientError before set-up.
    Stream<qcore::SystemInfo> watchStats();

    const CoreStatus& currentStatus() const { return m_currentStatus; }
    const QList<qcore::LogMessage>& logs() const { return m_logs; }
    // Why the core left the outbound `tag` out of its last start, as it logged it; none for one it serves.
    std::optional<QString> leftOutReason(const QString& tag) const;
    const CoreInterface& coreInterface() const { return *m_coreInterface; }
    // Names of the long-lived listeners, in the order they were started.
    QList<QString> listenerNames() const;
    // Cancels every listener whose name begins with `prefix`.
    void stopListenSingle(const QString& prefix);

    static qcore::LogLevel getCoreLogLevel(LogLevel level);
    static LoggerLevel getLogLevel(qcore::LogLevel level);

private:
    // Runs one operation (every public one goes through here once): whatever it throws becomes its left, logged at
    // error after `errorPrefix` when given. The operation is kept alive until it ends.
    template <typename T, typename F>
    TaskEither<T, F> guarded(std::function<TaskEither<T, F>()> operation, QString errorPrefix = {});

    struct NamedListener {
        QString name;
        std::shared_ptr<Subscription> subscription;
    };

    template <typename T>
    void listenSingle(const QString& name, const std::function<Stream<T>()>& open,
                      std::function<void(ErrorPtr)> onError = {});
    // An outbound-group stream on the background client, opened for each listener: announced at `level`, empty
    // before set-up; an error while opening is logged after `errorPrefix` and passed on.
    template <typename T>
    Stream<T> groupStream(LoggerLevel level, const QString& announcement, const QString& errorPrefix,
                          std::function<Stream<T>(QuorvelCoreService&)> open);
    void startListeningStatus(std::shared_ptr<CoreClient> client);
    void startListeningLogs(const QString& prefix, std::shared_ptr<CoreClient> client);
    void appendLog(qcore::LogMessage message);
    // Keeps the reason of an outbound the core left out, from the text of one of its messages.
    void noteLeftOut(const QString& text);
    void publishStatus(CoreStatus status);
    void bumpRestartSignal();
    // The owning provider's ref, or none once that provider is gone (a call that outlived it).
    Ref* ownerRef();
    std::vector<NamedListener>::iterator findListener(const QString& name);

    Ref& m_ref;
    const Lifetime m_owner;
    const Logger m_logger = Logger::forType<QuorvelCoreService>();
    std::unique_ptr<CoreInterface> m_coreInterface;
    CoreStatus m_currentStatus = CoreStatus::stopped();
    BehaviorSubject<CoreStatus> m_statusSubject;
    // Live buffers; a new listener is first handed the buffer as it is now (cleared or not), once any was published.
    PublishSubject<QList<qcore::LogMessage>> m_logSubject;
    bool m_logsPublished = false;
    QList<qcore::OutboundGroup> m_activeGroups;
    QList<qcore::LogMessage> m_logs;
    // Outbound tag to the reason the core logged for leaving it out, since the core last said it starts.
    QHash<QString, QString> m_leftOut;
    // "box.log" in the working directory, from the first set-up on.
    std::unique_ptr<CoreLogFile> m_logFile;
    // Last, so the listeners end before the state their hooks touch.
    std::vector<NamedListener> m_subscriptions;
};

ZELNO_STATE_INSTANCES(extern, std::shared_ptr<QuorvelCoreService>)
ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<QuorvelCoreService>)
extern const Provider<std::shared_ptr<QuorvelCoreService>> quorvelCoreServiceProvider;

} // namespace zelno
