/*
 * Turns the core service's streams and calls into results that carry a ProxyFailure where an error
 * would be. The two watch methods pass through handled, which logs a stream error and delivers it
 * as a value; selecting and testing pass through guarded, which folds a refusal and an exception
 * into the same kind of failure. That kind, ProxyUnexpectedFailure, is built in one place,
 * unexpected.
 */
#include "features/proxy/data/proxy_repository.h"

#include "core/model/error_text.h"
#include "core/model/failure_error.h"

namespace zelno {

namespace {

ProxyFailure unexpected(std::exception_ptr error, QString stackTrace = {}) {
    return ProxyUnexpectedFailure{{std::move(error), std::move(stackTrace)}};
}

// Errors of `source` are logged after `message` and become lefts; the stream goes on.
template <typename T>
Stream<std::expected<T, ProxyFailure>> handled(const Stream<T>& source, const Logger& logger, const QString& message) {
    // Logging is attached to the raw source, since past handleExceptions an error is an ordinary
    // value and doOnError would no longer see it.
    const auto logged =
        source.doOnError([logger, message](ErrorPtr error) { logger.error(message, errorText(error)); });
    return handleExceptions(logged, [](std::exception_ptr error, QString stackTrace) {
        return unexpected(std::move(error), std::move(stackTrace));
    });
}

// A refusal by the core (a text) or anything thrown, as a failure.
template <typename Run> TaskEither<void, ProxyFailure> guarded(Run run) {
    return exceptionHandler(
        [run]() -> TaskEither<void, ProxyFailure> {
            const auto answer = co_await run();
            // A refusal comes back as a value, not as a throw, so its text is wrapped in an
            // exception pointer to fit the failure that thrown errors use.
            if (!answer)
                co_return std::unexpected(unexpected(makeErrorPtr(answer.error())));
            co_return {};
        },
        [](std::exception_ptr error, QString stackTrace) { return unexpected(std::move(error), stackTrace); });
}

} // namespace

ProxyRepository::ProxyRepository(std::shared_ptr<QuorvelCoreService> coreService)
    : m_coreService(std::move(coreService)) {}

Stream<std::expected<QList<qcore::OutboundGroup>, ProxyFailure>> ProxyRepository::watchActiveProxies() {
    return handled(m_coreService->watchActiveGroups(), m_logger, QStringLiteral("error watching active proxies"));
}

Stream<std::expected<ProxyGroup, ProxyFailure>> ProxyRepository::watchProxies() {
    const auto groups = m_coreService->watchGroup().map([](const std::shared_ptr<const qcore::OutboundGroup>& group) {
        return group ? ProxyGroup(group) : ProxyGroup();
    });
    return handled(groups, m_logger, QStringLiteral("error watching proxies"));
}

TaskEither<void, ProxyFailure> ProxyRepository::selectProxy(QString groupTag, QString outboundTag) {
    // The closure holds its own reference to the service instead of `this`, so the call does not
    // depend on the repository outliving it.
    const auto service = m_coreService;
    return guarded([service, groupTag, outboundTag] { return service->selectOutbound(groupTag, outboundTag); });
}

TaskEither<void, ProxyFailure> ProxyRepository::urlTest(QString groupTag) {
    const auto service = m_coreService;
    return guarded([service, groupTag] { return service->urlTest(groupTag); });
}

QString textOf(const std::shared_ptr<ProxyRepository>& repository) {
    return repository ? QStringLiteral("Instance of 'ProxyRepositoryImpl'") : QStringLiteral("null");
}

} // namespace zelno
