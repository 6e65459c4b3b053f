#include "features/proxy/notifier/proxies_overview_notifier.h"

#include "core/model/failure_error.h"
#include "core/preferences/haptic_service.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"

namespace zelno {

namespace {

const QString kTestedGroup = QStringLiteral("select");

} // namespace

Stream<ProxyGroup> ProxiesOverviewNotifier::build(Ref& ref) {
    if (!ref.watch(serviceRunningProvider))
        return Stream<ProxyGroup>::error(makeErrorPtr(ProxyFailure{ServiceNotRunning{}}));
    const ProxiesSort sort = ref.watch(proxiesSortNotifierProvider);
    const auto repository = ref.watch(proxyRepositoryProvider);
    const Logger logger = m_logger;
    // The group last published by this subscription, whose order a batch of delay results may keep.
    auto held = std::make_shared<ProxyGroup>();
    return repository->watchProxies().map([sort, logger, held](const std::expected<ProxyGroup, ProxyFailure>& event) {
        if (!event) {
            logger.warning(QStringLiteral("error receiving proxies"), textOf(event.error()));
            throwFailure(event.error());
        }
        *held = event->sortedBy(sort, *held);
        return *held;
    });
}

QCoro::Task<> ProxiesOverviewNotifier::changeProxy(QString groupTag, QString outboundTag) {
    m_logger.debug(QStringLiteral("changing proxy, group: [") + groupTag + QStringLiteral("] - outbound: [") +
                   outboundTag + u']');
    const ProxyGroup* held = state().valueOrNull();
    if (!held || !held->hasGroup())
        co_return;
    const Lifetime owner = lifetime();
    auto& haptics = ref().notifier(hapticServiceProvider);
    const auto repository = ref().read(proxyRepositoryProvider);
    co_await haptics.lightImpact();
    const auto selected = co_await repository->selectProxy(groupTag, outboundTag);
    if (!selected) {
        m_logger.warning(QStringLiteral("error selecting outbound"), textOf(selected.error()));
        throwFailure(selected.error());
    }
    if (!owner.alive())
        co_return;
    // The group held now: events may have replaced it while the core answered.
    const ProxyGroup* current = state().valueOrNull();
    if (!current)
        co_return;
    if (auto changed = current->withSelected(outboundTag.toStdString()))
        setState(AsyncValue<ProxyGroup>::data(std::move(*changed)));
}

QCoro::Task<> ProxiesOverviewNotifier::urlTest() {
    m_logger.debug(QStringLiteral("testing group: [") + kTestedGroup + u']');
    if (!state().isData())
        co_return;
    auto& haptics = ref().notifier(hapticServiceProvider);
    const auto repository = ref().read(proxyRepositoryProvider);
    co_await haptics.lightImpact();
    const auto tested = co_await repository->urlTest(kTestedGroup);
    if (!tested) {
        m_logger.error(QStringLiteral("error testing group"), textOf(tested.error()));
        throwFailure(tested.error());
    }
}

} // namespace zelno
