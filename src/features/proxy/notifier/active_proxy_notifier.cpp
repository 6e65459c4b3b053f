/*
 * Follows the core's active groups while the service runs and publishes a single outbound out of
 * them, an empty one standing for no proxy. Delay tests pass a throttler first and then a private
 * coroutine, which acts only on a data value.
 */
#include "features/proxy/notifier/active_proxy_notifier.h"

#include "core/model/failure_error.h"
#include "core/preferences/haptic_service.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/model/proxy_failure.h"

#include <optional>

namespace zelno {

Stream<qcore::OutboundInfo> ActiveProxyNotifier::build(Ref& ref) {
    if (!ref.watch(serviceRunningProvider))
        return Stream<qcore::OutboundInfo>::error(makeErrorPtr(ProxyFailure{ServiceNotRunning{}}));
    const auto repository = ref.read(proxyRepositoryProvider);
    // The repository has logged a stream fault already; it shows as no proxy.
    return repository->watchActiveProxies().map(
        [](const std::expected<QList<qcore::OutboundGroup>, ProxyFailure>& event) {
            // The order matters: first() needs a non-empty list, and items(0) a group with at
            // least one item.
            if (!event || event->isEmpty() || event->first().items_size() == 0)
                return qcore::OutboundInfo();
            return event->first().items(0);
        });
}

QCoro::Task<> ActiveProxyNotifier::urlTest() {
    // Carries the task out of the throttler's callback; a dropped call leaves it empty, and the
    // method then ends without waiting.
    std::optional<QCoro::Task<>> started;
    m_throttler.call([this, &started] { started.emplace(testActiveGroup()); });
    if (started)
        co_await std::move(*started);
}

QCoro::Task<> ActiveProxyNotifier::testActiveGroup() {
    if (!state().isData())
        co_return;
    auto& haptics = ref().notifier(hapticServiceProvider);
    // Repository and logger are taken before the first suspension, so the code that resumes later
    // need not reach into the notifier.
    const auto repository = ref().read(proxyRepositoryProvider);
    const Logger logger = m_logger;
    co_await haptics.lightImpact();
    const auto tested = co_await repository->urlTest(QString());
    if (!tested) {
        logger.warning(QStringLiteral("error testing group"), textOf(tested.error()));
        throwFailure(tested.error());
    }
}

} // namespace zelno
