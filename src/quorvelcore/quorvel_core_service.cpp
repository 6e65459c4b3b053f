/*
 * Runs the core for the rest of the app: it sets the core up, starts and stops it, sends it single
 * calls and turns its streams into status, logs, groups and stats. Single calls go through
 * guarded(), which makes a left of what they throw. Status and logs are read by named listeners in
 * m_subscriptions that feed m_statusSubject and m_logSubject, and watchStatus() and watchLogs()
 * forward those subjects. setup() opens the listeners; start() opens the bg ones again when there
 * are two channels.
 */
#include "quorvelcore/quorvel_core_service.h"

#include "core/directories/app_directories.h"
#include "core/links/masked_link.h"
#include "core/model/error_text.h"
#include "core/model/grpc_error.h"
#include "core/preferences/debug_mode_notifier.h"
#include "quorvelcore/core_error_toast.h"
#include "quorvelcore/core_log_file.h"
#include "quorvelcore/core_log_level_option.h"
#include "quorvelcore/core_message_text.h"
#include "quorvelcore/core_restart_signal.h"

#include <QDir>
#include <algorithm>

namespace zelno {

// Made as a shared_ptr because the service calls shared_from_this() and weak_from_this(), which
// need an object that a shared_ptr owns.
const Provider<std::shared_ptr<QuorvelCoreService>>
    quorvelCoreServiceProvider("quorvelCoreServiceProvider",
                               [](Ref& ref) { return std::make_shared<QuorvelCoreService>(ref, getCoreInterface()); });

namespace {

constexpr std::chrono::milliseconds kSelectOutboundDeadline{1000};

// For use inside a catch block: elsewhere std::current_exception() is null and there is no error
// to describe.
QString currentErrorText() {
    return errorText(std::current_exception());
}

// "<enumeration value name> <message>", the text of a refusal by the core.
QString refusal(const std::string& typeName, const std::string& message) {
    // The name "ALREADY_STARTED" with the message "busy" gives "ALREADY_STARTED busy".
    return QString::fromStdString(typeName) + u' ' + QString::fromStdString(message);
}

// Shared by start() and restart(), so both describe the config to the core in the same way;
// restart() only adds the delay flag.
qcore::StartRequest startRequest(const QString& path, const QString& name, bool disableMemoryLimit) {
    qcore::StartRequest request;
    request.set_configpath(path.toStdString());
    request.set_configname(name.toStdString());
    request.set_disablememorylimit(disableMemoryLimit);
    return request;
}

// The left that an operation failing with `error` yields.
template <typename F> F leftOf(std::exception_ptr error) {
    // Chosen at compile time by the failure type: a CoreConnectionFailure keeps the whole
    // exception, any other F gets its text.
    if constexpr (std::is_same_v<F, CoreConnectionFailure>)
        return UnexpectedConnectionFailure{{std::move(error)}};
    else
        return errorText(error);
}

} // namespace

// Keeps the Ref together with its lifetime, because the service can outlive the provider that made
// it: a running guarded() call holds a shared_ptr of its own.
QuorvelCoreService::QuorvelCoreService(Ref& ref, std::unique_ptr<CoreInterface> coreInterface)
    : m_ref(ref)
    , m_owner(ref.lifetime())
    , m_coreInterface(std::move(coreInterface)) {}

QuorvelCoreService::~QuorvelCoreService() = default;

// Runs `operation` and returns its result as it is; only a thrown exception is turned into a left
// here. A refusal that the operation returns as a left passes through without the `errorPrefix`
// log line. `operation` is taken by value so that it lives in this coroutine's frame: the lambdas'
// captures are inside it, and a reference would dangle once the caller's temporary is gone.
template <typename T, typename F>
TaskEither<T, F> QuorvelCoreService::guarded(std::function<TaskEither<T, F>()> operation, QString errorPrefix) {
    // Keeps the service alive until the operation ends, since the operations capture a bare `this`
    // and go on using it after a suspension.
    const auto self = shared_from_this();
    std::exception_ptr thrown;
    try {
        co_return co_await operation();
    } catch (...) {
        thrown = std::current_exception();
    }
    if (!errorPrefix.isEmpty())
        m_logger.error(errorPrefix + errorText(thrown));
    co_return std::unexpected(leftOf<F>(std::move(thrown)));
}

// Tells the app how setup() went: by the restart signal on success, by a log line, a stopped
// status and a toast on failure.
QCoro::Task<void> QuorvelCoreService::init() {
    const auto self = shared_from_this();
    const auto result = co_await setup();
    if (!result) {
        m_logger.error(result.error());
        m_statusSubject.add(CoreStatus::stopped());
        // Asked for after the co_await, as the provider may have gone while the setup was under
        // way; then no toast is shown.
        if (Ref* ref = ownerRef())
            ref->read(coreErrorToastProvider)->showErrorToast(result.error());
        co_return;
    }
    m_logger.info(QStringLiteral("Quorvel-core setup done"));
    bumpRestartSignal();
}

// Can run more than once, as validateConfigByPath() calls it too. The log file is then kept, and
// listeners of the same name are replaced, so one message is not appended twice.
TaskEither<void, QString> QuorvelCoreService::setup() {
    return guarded<void, QString>([this]() -> TaskEither<void, QString> {
        // `ref` is used only before the co_await below. The provider may go while the coroutine is
        // suspended, so code after a suspension has to call ownerRef() again.
        Ref* ref = ownerRef();
        if (!ref)
            co_return std::unexpected(QStringLiteral("the core service was disposed"));
        const AppDirectoriesRecord directories = ref->read(appDirectoriesProvider).requireValue();
        if (!m_logFile)
            m_logFile = std::make_unique<CoreLogFile>(QDir(directories.workingDir).filePath(QStringLiteral("box.log")));
        const bool debug = ref->read(debugModeNotifierProvider);
        const QString error = co_await m_coreInterface->setup(directories, debug);
        // The empty text is success. Anything else leaves before the listeners are opened.
        if (!error.isEmpty())
            co_return std::unexpected(error);
        // A missing client makes the opening throw MissingCoreClientError, which guarded() returns
        // as the setup's error.
        startListeningLogs(QStringLiteral("fg"), m_coreInterface->fgClient());
        if (!m_coreInterface->isSingleChannel())
            startListeningLogs(QStringLiteral("bg"), m_coreInterface->bgClient());
        // Sent before the status listener opens, so those already watching get a value without
        // waiting for the core's first report.
        m_statusSubject.add(m_currentStatus);
        startListeningStatus(m_coreInterface->bgClient());
        co_return {};
    });
}

// Brings up the background core, then asks it to run the given config. Three things can fail it: a
// background that is not started, a call that fails, and an answer that refuses. A successful
// return does not publish `started`; that status comes from the core's own report through the
// status listener.
TaskEither<void, CoreConnectionFailure> QuorvelCoreService::start(QString path, QString name, bool disableMemoryLimit) {
    return guarded<void, CoreConnectionFailure>(
        [this, path, name, disableMemoryLimit]() -> TaskEither<void, CoreConnectionFailure> {
            publishStatus(CoreStatus::starting());
            m_logger.debug(QStringLiteral("starting"));
            const CoreStatus background = co_await m_coreInterface->setupBackground();
            // Any status but started ends the attempt. Watchers get a plain stopped, while the
            // caller gets the failure that the alert in `background` stands for, or the fixed text
            // when there is no alert.
            if (background != CoreStatus::started()) {
                publishStatus(CoreStatus::stopped());
                auto failure = CoreStatus::getCoreAlert(background);
                co_return std::unexpected(
                    failure ? *failure : UnexpectedConnectionFailure::withText(QStringLiteral("failed to start core")));
            }
            // Listeners that setup() opened under these names are replaced. That cancels the old
            // status listener, whose cancel hook changes only a `started` status, so the
            // `starting` published above is left alone.
            if (!m_coreInterface->isSingleChannel()) {
                startListeningLogs(QStringLiteral("bg"), m_coreInterface->bgClient());
                startListeningStatus(m_coreInterface->bgClient());
            }
            const auto client = m_coreInterface->requireBgClient();
            std::optional<qcore::CoreInfoResponse> answer;
            std::optional<GrpcError> callError;
            try {
                answer = co_await client->start(startRequest(path, name, disableMemoryLimit));
            } catch (const GrpcError& error) {
                callError = error;
            }
            // Sent before the outcome is looked at, so those who follow the signal hear of a
            // failed start too.
            bumpRestartSignal();
            if (callError) {
                m_logger.error(QStringLiteral("failed to start bg core: ") + textOf(*callError));
                co_return std::unexpected(UnexpectedConnectionFailure::withText(
                    callError->isUnavailable() ? QStringLiteral("background core is not started yet!")
                                               : QStringLiteral("failed to start background core")));
            }
            const auto type = answer->messagetype();
            // A core that already runs counts as a successful start. Past this check the answer is
            // a refusal.
            if (type == qcore::EMPTY || type == qcore::ALREADY_STARTED)
                co_return {};
            const QString text =
                QStringLiteral("failed to start core ") + refusal(qcore::MessageType_Name(type), answer->message());
            // The search is case-sensitive: "permission denied" asks for the VPN permission, while
            // "Denied" or "port in use" gives startFailed.
            const bool denied = QString::fromStdString(answer->message()).contains(QStringLiteral("denied"));
            const auto stopped =
                CoreStatus::stopped(denied ? CoreAlert::requestVPNPermission : CoreAlert::startFailed, text);
            publishStatus(stopped);
            // Dereferenced without a check because `stopped` carries an alert in both cases above.
            // A stop made without one would yield no failure here.
            co_return std::unexpected(*CoreStatus::getCoreAlert(stopped));
        });
}

// Asks the background core to stop. The catch blocks sort the outcome: an error that the core
// itself reported becomes the left, any other GrpcError is dropped, and anything else thrown is
// only logged.
TaskEither<void, QString> QuorvelCoreService::stop() {
    return guarded<void, QString>([this]() -> TaskEither<void, QString> {
        m_logger.debug(QStringLiteral("stopping"));
        QString failure;
        try {
            co_await m_coreInterface->requireBgClient()->stop(qcommon::Empty());
        } catch (const GrpcError& error) {
            // Only an answer of the core itself fails the stop; a core that is gone counts as stopped.
            if (error.code() == GrpcStatusCode::unknown && !error.isTransport()) {
                m_logger.error(QStringLiteral("failed to stop bg core: ") + textOf(error));
                // The core's own text goes to the caller as it is; the prefixed text stands in
                // when the message is absent or empty.
                failure = error.message() && !error.message()->isEmpty()
                              ? *error.message()
                              : QStringLiteral("failed to stop core: ") + textOf(error);
            }
        } catch (...) {
            m_logger.error(QStringLiteral("failed to stop bg core: ") + currentErrorText());
        }
        publishStatus(CoreStatus::stopped());
        if (!failure.isEmpty())
            co_return std::unexpected(failure);
        co_return {};
    });
}

// Unlike start(), this publishes no status of its own and uses the background client as it is,
// without setupBackground(). Status changes reach the app through the status listener.
TaskEither<void, QString> QuorvelCoreService::restart(QString path, QString name, bool disableMemoryLimit) {
    return guarded<void, QString>([this, path, name, disableMemoryLimit]() -> TaskEither<void, QString> {
        m_logger.debug(QStringLiteral("restarting"));
        auto request = startRequest(path, name, disableMemoryLimit);
        request.set_delaystart(true);
        const auto client = m_coreInterface->requireBgClient();
        try {
            const auto answer = co_await client->restart(std::move(request));
            // Only EMPTY is a success here: ALREADY_STARTED, which start() accepts, is returned as
            // a refusal.
            if (answer.messagetype() != qcore::EMPTY)
                co_return std::unexpected(refusal(qcore::MessageType_Name(answer.messagetype()), answer.message()));
        } catch (const GrpcError& error) {
            m_logger.error(QStringLiteral("failed to restart bg core: ") + textOf(error));
            if (error.code() == GrpcStatusCode::unknown && !error.isTransport())
                co_return std::unexpected(error.message().value_or(QStringLiteral("null")));
        }
        co_return {};
    });
}

// Sends the same JSON through two clients in turn, foreground first. A refusal there ends the
// change before the background client is asked.
TaskEither<void, QString> QuorvelCoreService::changeOptions(SingboxConfigOption option) {
    return guarded<void, QString>([this, option]() -> TaskEither<void, QString> {
        m_logger.debug(QStringLiteral("changing options"));
        try {
            const auto fgClient = m_coreInterface->requireFgClient();
            qcore::ChangeQuorvelSettingsRequest request;
            request.set_quorvelsettingsjson(option.toJson().dump());
            // Passed without std::move, because the background call below sends the same request.
            const auto answer = co_await fgClient->changeQuorvelSettings(request);
            if (answer.messagetype() != qcore::EMPTY)
                co_return std::unexpected(refusal(qcore::MessageType_Name(answer.messagetype()), answer.message()));
            co_await m_coreInterface->requireBgClient()->changeQuorvelSettings(std::move(request));
        } catch (const GrpcError& error) {
            // Any other GrpcError is rethrown to guarded(), which returns its text as the left.
            if (!error.isUnavailable())
                throw;
            m_logger.debug(QStringLiteral("background core is not started yet! ") + textOf(error));
        }
        co_return {};
    });
}

TaskEither<std::optional<QString>, QString>
QuorvelCoreService::validateConfigByPath(QString path, QString tempPath, std::optional<CancelToken> cancelToken) {
    using Checked = std::optional<QString>;
    // Parses the config and, if that throws, sets the core up and parses once more. Success yields
    // the core's note, or none when its message is empty. A refusal is a returned left and not an
    // exception, so it goes straight back without a setup or a second try.
    return guarded<Checked, QString>([this, path, tempPath, cancelToken]() -> TaskEither<Checked, QString> {
        // Kept in a local variable because it runs twice and because its captures live in the
        // closure: the coroutine reads them after a suspension, so the closure has to outlast the
        // co_await.
        auto attempt = [this, path, tempPath, cancelToken]() -> TaskEither<Checked, QString> {
            const auto client = m_coreInterface->requireFgClient();
            qcore::ParseRequest request;
            request.set_configpath(path.toStdString());
            request.set_temppath(tempPath.toStdString());
            request.set_debug(false);
            const auto answer = co_await client->parse(std::move(request), cancelToken);
            if (answer.responsecode() != qcommon::OK)
                co_return std::unexpected(refusal(qcommon::ResponseCode_Name(answer.responsecode()), answer.message()));
            Checked note;
            if (!answer.message().empty())
                note = QString::fromStdString(answer.message());
            co_return note;
        };
        // co_await may not stand inside a catch block, so the handler just falls through, and the
        // setup and the second try come after it.
        try {
            co_return co_await attempt();
        } catch (...) {
            // A cancelled parse is not tried again.
            if (cancelToken && cancelToken->isCancelled())
                throw;
            // No core or no client yet: set one up below and try once more.
        }
        // A core that cannot be set up says why, instead of the missing client's text.
        if (const auto setUp = co_await setup(); !setUp)
            co_return std::unexpected(setUp.error());
        // What this last try throws goes to guarded() and becomes the left.
        co_return co_await attempt();
    });
}

// Makes the same parse call as validateConfigByPath(), but returns the answer's content instead of
// its message, sets no temporary path and does not try again after an exception.
TaskEither<QString, QString> QuorvelCoreService::generateFullConfigByPath(QString path) {
    return guarded<QString, QString>([this, path]() -> TaskEither<QString, QString> {
        const auto client = m_coreInterface->requireFgClient();
        qcore::ParseRequest request;
        request.set_configpath(path.toStdString());
        request.set_debug(false);
        const auto answer = co_await client->parse(std::move(request));
        if (answer.responsecode() != qcommon::OK)
            co_return std::unexpected(refusal(qcommon::ResponseCode_Name(answer.responsecode()), answer.message()));
        co_return QString::fromStdString(answer.content());
    });
}

TaskEither<void, QString> QuorvelCoreService::selectOutbound(QString groupTag, QString outboundTag) {
    return guarded<void, QString>(
        [this, groupTag, outboundTag]() -> TaskEither<void, QString> {
            m_logger.debug(QStringLiteral("selecting outbound"));
            const auto client = m_coreInterface->requireBgClient();
            qcore::SelectOutboundRequest request;
            request.set_grouptag(groupTag.toStdString());
            request.set_outboundtag(outboundTag.toStdString());
            // Limited to 1000 ms, so a core that does not answer soon fails the selection instead
            // of holding up the caller.
            const auto answer = co_await client->selectOutbound(std::move(request), kSelectOutboundDeadline);
            if (answer.code() != qcommon::OK)
                co_return std::unexpected(refusal(qcommon::ResponseCode_Name(answer.code()), answer.message()));
            co_return {};
        },
        QStringLiteral("error selecting outbound: "));
}

TaskEither<void, QString> QuorvelCoreService::urlTest(QString tag) {
    return guarded<void, QString>(
        [this, tag]() -> TaskEither<void, QString> {
            m_logger.debug(QStringLiteral("url test"));
            const auto client = m_coreInterface->requireBgClient();
            qcore::UrlTestRequest request;
            request.set_tag(tag.toStdString());
            const auto answer = co_await client->urlTest(std::move(request));
            // Returned as a left, so it is not logged under the prefix: guarded() logs only what
            // is thrown.
            if (answer.code() != qcommon::OK)
                co_return std::unexpected(refusal(qcommon::ResponseCode_Name(answer.code()), answer.message()));
            co_return {};
        },
        QStringLiteral("error in url test: "));
}

// The answer is handed out as it comes; only a thrown error, logged under the prefix, makes a
// left.
TaskEither<qcore::LANIPResponse, QString> QuorvelCoreService::getLANIP() {
    return guarded<qcore::LANIPResponse, QString>(
        [this]() -> TaskEither<qcore::LANIPResponse, QString> {
            const auto client = m_coreInterface->requireFgClient();
            co_return co_await client->getLANIP(qcommon::Empty());
        },
        QStringLiteral("failed to get LAN IP: "));
}

// Empties the list in memory and leaves the log file and the left-out reasons alone. Nothing is
// published, so watchers see the shorter list with the next message.
TaskEither<void, QString> QuorvelCoreService::clearLogs() {
    m_logger.debug(QStringLiteral("clearing logs"));
    m_logs.clear();
    co_return {};
}

// Each new watcher opens the core's status stream again under its one name, which cancels the
// previous one; the watchers share the newest through m_statusSubject. The stream holds the
// service weakly and just closes when it is gone.
Stream<CoreStatus> QuorvelCoreService::watchStatus() {
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    return Stream<CoreStatus>([weak](StreamSink<CoreStatus> sink) -> Cleanup {
        const auto self = weak.lock();
        if (!self) {
            sink.close();
            return {};
        }
        self->startListeningStatus(self->m_coreInterface->bgClient());
        return self->m_statusSubject.stream().forward(sink, [sink](const CoreStatus& status) { sink.add(status); });
    });
}

// Closes at once when the service is gone or the core is not initialized. Otherwise it opens the
// log listeners, hands over the list so far and forwards later ones. An opening that throws
// reaches the watcher as an error followed by the end.
Stream<QList<qcore::LogMessage>> QuorvelCoreService::watchLogs() {
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    return Stream<QList<qcore::LogMessage>>([weak](StreamSink<QList<qcore::LogMessage>> sink) -> Cleanup {
        const auto self = weak.lock();
        if (!self) {
            sink.close();
            return {};
        }
        if (!self->m_coreInterface->isInitialized()) {
            self->m_logger.debug(QStringLiteral("core is not initialized, returning empty log stream"));
            sink.close();
            return {};
        }
        try {
            // On a single channel both listeners would read the same core and every message would arrive twice.
            if (!self->m_coreInterface->isSingleChannel())
                self->startListeningLogs(QStringLiteral("bg"), self->m_coreInterface->bgClient());
            self->startListeningLogs(QStringLiteral("fg"), self->m_coreInterface->fgClient());
        } catch (...) {
            self->m_logger.error(QStringLiteral("error watching logs: ") + currentErrorText());
            sink.addError(std::current_exception());
            sink.close();
            return {};
        }
        // Spares a new watcher the wait for the next message. The flag stays set after
        // clearLogs(), so this first value may be an empty list.
        if (self->m_logsPublished)
            sink.add(self->m_logs);
        return self->m_logSubject.stream().forward(sink,
                                                   [sink](const QList<qcore::LogMessage>& logs) { sink.add(logs); });
    });
}

template <typename T>
Stream<T> QuorvelCoreService::groupStream(LoggerLevel level, const QString& announcement, const QString& errorPrefix,
                                          std::function<Stream<T>(QuorvelCoreService&)> open) {
    // The frame that the group streams share: nothing is logged or opened until somebody listens,
    // and what `open` throws becomes an error in the stream, followed by its end.
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    return Stream<T>([weak, level, announcement, errorPrefix, open](StreamSink<T> sink) -> Cleanup {
        const auto self = weak.lock();
        if (!self) {
            sink.close();
            return {};
        }
        self->m_logger.log(level, announcement);
        if (!self->m_coreInterface->isInitialized()) {
            self->m_logger.debug(QStringLiteral("core is not initialized, returning empty group stream"));
            sink.close();
            return {};
        }
        try {
            // The service is held strongly only for the length of this call, so what `open` builds
            // must not keep the reference it gets; watchActiveGroups() captures a weak pointer for
            // that reason.
            return open(*self).forward(sink, [sink](const T& value) { sink.add(value); });
        } catch (...) {
            self->m_logger.error(errorPrefix + currentErrorText());
            sink.addError(std::current_exception());
            sink.close();
            return {};
        }
    });
}

// A new watcher first gets the last list seen, then the lists from the core. The map step stores
// each one in m_activeGroups, from which the next watcher starts.
Stream<QList<qcore::OutboundGroup>> QuorvelCoreService::watchActiveGroups() {
    using Groups = QList<qcore::OutboundGroup>;
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    return groupStream<Groups>(LoggerLevel::Info, QStringLiteral("watching active groups"),
                               QStringLiteral("error watching active groups: "), [weak](QuorvelCoreService& self) {
                                   return self.m_coreInterface->requireBgClient()
                                       ->mainOutboundsInfo(qcommon::Empty())
                                       .map([weak](const MainGroups& main) {
                                           if (const auto alive = weak.lock())
                                               alive->m_activeGroups = main.groups;
                                           return main.groups;
                                       })
                                       .startWith(self.m_activeGroups);
                               });
}

Stream<std::shared_ptr<const qcore::OutboundGroup>> QuorvelCoreService::watchGroup() {
    using Group = std::shared_ptr<const qcore::OutboundGroup>;
    return groupStream<Group>(LoggerLevel::Debug, QStringLiteral("watching group"),
                              QStringLiteral("error watching group: "), [](QuorvelCoreService& self) {
                                  // The map step passes on a shared pointer to a const group, so
                                  // the group itself is not copied.
                                  return self.m_coreInterface->requireBgClient()
                                      ->outboundsInfo(qcommon::Empty())
                                      .map([](const FirstGroup& first) { return first.group; });
                              });
}

// Not lazy like the group streams: the client is fetched during the call itself, so an error in
// fetching it is thrown to the caller and does not arrive through the stream.
Stream<qcore::SystemInfo> QuorvelCoreService::watchStats() {
    m_logger.debug(QStringLiteral("watching stats"));
    try {
        return m_coreInterface->requireBgClient()->getSystemInfoStream(qcommon::Empty());
    } catch (...) {
        m_logger.error(QStringLiteral("error watching stats: ") + currentErrorText());
        throw;
    }
}

// Includes a listener that is still opening, as its name is entered before its subscription
// exists.
QList<QString> QuorvelCoreService::listenerNames() const {
    QList<QString> names;
    for (const auto& listener : m_subscriptions)
        names.append(listener.name);
    return names;
}

// Ends the listeners whose names start with `prefix`: "bg" takes both bgLogListener and
// bgStatusListener. The names are gathered first, because erasing entries, here or in a callback
// that a cancel sets off, would invalidate the iterators of the loop.
void QuorvelCoreService::stopListenSingle(const QString& prefix) {
    QList<QString> names;
    for (const auto& listener : m_subscriptions) {
        if (listener.name.startsWith(prefix))
            names.append(listener.name);
    }
    for (const auto& name : names) {
        // Looked up afresh, since an earlier cancel may have removed it already.
        const auto found = findListener(name);
        if (found == m_subscriptions.end())
            continue;
        // Copied out because the erase destroys the entry. The erase comes before the cancel, so a
        // callback run by cancel() no longer finds the listener. The pointer is null while the
        // listener is still opening.
        const auto subscription = found->subscription;
        m_subscriptions.erase(found);
        if (subscription)
            subscription->cancel();
    }
}

// Keeps at most one listener under a name, stopping the old one first. The entry goes in without a
// subscription, then the stream is opened and listened to, then the subscription is filled in.
// Values are dropped here: the work is done by the doOnData() hooks that callers put into the
// stream.
template <typename T>
void QuorvelCoreService::listenSingle(const QString& name, const std::function<Stream<T>()>& open,
                                      std::function<void(ErrorPtr)> onError) {
    if (findListener(name) != m_subscriptions.end())
        stopListenSingle(name);
    m_subscriptions.push_back(NamedListener{name, nullptr});
    const Stream<T> stream = open();

    auto holder = std::make_shared<Subscription>();
    // Set by the error callback, which may run inside listen() itself, before `holder` has its
    // real subscription and before the entry points to it. The code after listen() reads the flag
    // to tidy up in that case.
    auto failed = std::make_shared<bool>(false);
    // Weak, so the callback does not keep alive the subscription it belongs to.
    std::weak_ptr<Subscription> weakHolder = holder;
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    // The first error ends the listener and removes its name.
    *holder =
        stream.listen([](const T&) {},
                      [weak, weakHolder, failed, onError](ErrorPtr error) {
                          *failed = true;
                          const auto self = weak.lock();
                          if (!self)
                              return;
                          self->m_logger.error(QStringLiteral("Stream error: ") + errorText(error));
                          if (onError)
                              onError(error);
                          const auto subscription = weakHolder.lock();
                          if (!subscription)
                              return;
                          // Matched by subscription and not by name: the name may belong to a
                          // newer listener by now, and that one must stay. During listen() the
                          // entry still holds null, so nothing matches and the check after
                          // listen() removes it.
                          const auto found = std::find_if(
                              self->m_subscriptions.begin(), self->m_subscriptions.end(),
                              [&](const NamedListener& listener) { return listener.subscription == subscription; });
                          if (found != self->m_subscriptions.end())
                              self->m_subscriptions.erase(found);
                          subscription->cancel();
                      });
    // Looked up only now, as open() and listen() may run code that changes m_subscriptions and
    // would invalidate an older iterator.
    const auto entry = findListener(name);
    if (*failed) {
        // Failed while it opened: nothing to keep under the name.
        if (entry != m_subscriptions.end() && !entry->subscription)
            m_subscriptions.erase(entry);
        // When the error came during listen(), the callback could cancel only the empty
        // Subscription in `holder`; the real one, assigned when listen() returned, is cancelled
        // here.
        holder->cancel();
        return;
    }
    if (entry != m_subscriptions.end())
        entry->subscription = std::move(holder);
}

// Publishes the core's state reports as CoreStatus values. The hooks before endWith() see only
// what the core sent; the last one also sees the added STOPPED, so a stream that ends normally is
// published as stopped even without such a report.
void QuorvelCoreService::startListeningStatus(std::shared_ptr<CoreClient> client) {
    const QString name = QStringLiteral("bgStatusListener");
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    // A core that went away while started counts as stopped; the value is not published.
    auto stoppedWhileStarted = [weak] {
        // Other states are left alone, so a start that replaces this listener keeps its
        // `starting`.
        if (const auto self = weak.lock(); self && self->m_currentStatus == CoreStatus::started())
            self->m_currentStatus = CoreStatus::stopped();
    };
    listenSingle<qcore::CoreInfoResponse>(
        name,
        [weak, client, stoppedWhileStarted]() -> Stream<qcore::CoreInfoResponse> {
            // Checked inside `open`, so the exception leaves through listenSingle() to whoever
            // asked for the listener, after the old one of that name was stopped.
            if (!client)
                throw MissingCoreClientError();
            const Logger logger = Logger::forType<QuorvelCoreService>();
            qcore::CoreInfoResponse stopped;
            stopped.set_corestate(qcore::STOPPED);
            return client->coreInfoListener(qcommon::Empty())
                .doOnCancel([logger, stoppedWhileStarted] {
                    logger.error(QStringLiteral("status"), QStringLiteral("Canceld"));
                    stoppedWhileStarted();
                })
                .doOnData([logger](const qcore::CoreInfoResponse& response) {
                    logger.debug(QStringLiteral("status"), QString::fromStdString(shortText(response)));
                })
                .doOnDone([logger, stoppedWhileStarted] {
                    logger.error(QStringLiteral("status"), QStringLiteral("done"));
                    stoppedWhileStarted();
                })
                .endWith(stopped)
                .doOnData([weak](const qcore::CoreInfoResponse& response) {
                    // A state outside the known four throws here, before anything is published.
                    auto status = CoreStatus::fromCoreInfo(response);
                    if (const auto self = weak.lock())
                        self->publishStatus(std::move(status));
                });
        },
        [weak](ErrorPtr error) {
            if (const auto self = weak.lock())
                self->m_logger.error(QStringLiteral("Stream error in bgStatusListener: ") + errorText(error));
        });
}

// Names the listener after `prefix`, "fg" giving fgLogListener and "bg" giving bgLogListener, so
// the two can run side by side. Both feed appendLog().
void QuorvelCoreService::startListeningLogs(const QString& prefix, std::shared_ptr<CoreClient> client) {
    // A service whose provider is gone listens to nothing new.
    Ref* ref = ownerRef();
    if (!ref)
        return;
    // Read once: a changed option takes effect at the next start of the listener.
    const auto level = getCoreLogLevel(ref->read(coreLogLevelOptionProvider));
    std::weak_ptr<QuorvelCoreService> weak = weak_from_this();
    listenSingle<qcore::LogMessage>(
        prefix + QStringLiteral("LogListener"), [weak, client, level]() -> Stream<qcore::LogMessage> {
            if (!client)
                throw MissingCoreClientError();
            qcore::LogRequest request;
            request.set_level(level);
            return client->logListener(std::move(request)).doOnData([weak](const qcore::LogMessage& message) {
                if (const auto self = weak.lock())
                    self->appendLog(message);
            });
        });
}

// Takes in one message from either log listener. Masking has to come first, because the file, the
// kept list, the subject and the app's own logger all take the text after it.
void QuorvelCoreService::appendLog(qcore::LogMessage message) {
    // The engine quotes what it is asked for, links with their tokens included.
    message.set_message(maskedLinksIn(QString::fromStdString(message.message())).toStdString());
    if (m_logFile)
        m_logFile->append(message);
    m_logs.append(message);
    // With maxLogs messages kept, the append makes maxLogs + 1 and the oldest one goes, so the
    // published list does not grow past maxLogs.
    if (m_logs.size() > maxLogs)
        m_logs.removeFirst();
    m_logsPublished = true;
    m_logSubject.add(m_logs);
    // noteLeftOut() compares from the first character, so it needs the text without its stamp.
    const QString text = CoreLogFile::unstamped(message.message());
    noteLeftOut(text);
    const auto level = getLogLevel(message.level());
    // A message of three lines makes three logger entries, all at the same level.
    for (const auto& line : text.split(u'\n'))
        m_logger.log(level, line);
}

// Records why the core dropped an outbound, for leftOutReason(). In 'outbound "de" is left out:
// bad key' the opening is 10 characters long, so the search starts at 10 and finds the second part
// at 12. The tag is the 2 characters between them, and the reason starts at 12 + 15 = 27.
void QuorvelCoreService::noteLeftOut(const QString& text) {
    // 'outbound "<tag>" is left out: <reason>', logged while the core starts.
    static const QString kOutbound = QStringLiteral("outbound \"");
    static const QString kLeftOut = QStringLiteral("\" is left out: ");
    // A new start drops the reasons of the one before, so an outbound that is accepted this time
    // does not keep an old reason.
    if (text == QStringLiteral("starting core")) {
        m_leftOut.clear();
        return;
    }
    if (!text.startsWith(kOutbound))
        return;
    const qsizetype end = text.indexOf(kLeftOut, kOutbound.size());
    if (end < 0)
        return;
    m_leftOut.insert(text.mid(kOutbound.size(), end - kOutbound.size()), text.mid(end + kLeftOut.size()));
}

// None when no such line was recorded for `tag` since the last "starting core".
std::optional<QString> QuorvelCoreService::leftOutReason(const QString& tag) const {
    const auto found = m_leftOut.constFind(tag);
    return found == m_leftOut.constEnd() ? std::nullopt : std::optional(*found);
}

// Stores the status before sending it, so code that runs inside add() and reads m_currentStatus
// finds the value it was just told.
void QuorvelCoreService::publishStatus(CoreStatus status) {
    m_currentStatus = std::move(status);
    m_statusSubject.add(m_currentStatus);
}

void QuorvelCoreService::bumpRestartSignal() {
    if (Ref* ref = ownerRef())
        ref->notifier(coreRestartSignalProvider).restart();
}

// The one way to m_ref: null once the provider is gone, when the reference must not be touched.
// The answer holds only until the next suspension.
Ref* QuorvelCoreService::ownerRef() {
    return m_owner.alive() ? &m_ref : nullptr;
}

std::vector<QuorvelCoreService::NamedListener>::iterator QuorvelCoreService::findListener(const QString& name) {
    return std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                        [&](const NamedListener& listener) { return listener.name == name; });
}

// fatal and panic both become FATAL. The return after the switch serves a value outside the
// enumeration.
qcore::LogLevel QuorvelCoreService::getCoreLogLevel(LogLevel level) {
    switch (level) {
    case LogLevel::trace:
        return qcore::TRACE;
    case LogLevel::debug:
        return qcore::DEBUG;
    case LogLevel::info:
        return qcore::INFO;
    case LogLevel::warn:
        return qcore::WARNING;
    case LogLevel::error:
        return qcore::ERROR;
    case LogLevel::fatal:
    case LogLevel::panic:
        return qcore::FATAL;
    }
    return qcore::INFO;
}

// The way back for the app's own logger: ERROR and FATAL share one level, and a value without a
// case, such as a number this build does not know, is logged as info.
LoggerLevel QuorvelCoreService::getLogLevel(qcore::LogLevel level) {
    switch (level) {
    case qcore::DEBUG:
        return LoggerLevel::Debug;
    case qcore::INFO:
        return LoggerLevel::Info;
    case qcore::WARNING:
        return LoggerLevel::Warning;
    case qcore::ERROR:
    case qcore::FATAL:
        return LoggerLevel::Error;
    default:
        return LoggerLevel::Info;
    }
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, std::shared_ptr<zelno::QuorvelCoreService>)
ZELNO_PROVIDER_INSTANCES(, std::shared_ptr<zelno::QuorvelCoreService>)
