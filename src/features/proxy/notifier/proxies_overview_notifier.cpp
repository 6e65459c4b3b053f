/*
 * Publishes the core's group in the user's order and carries out selections and delay tests on it.
 * Each group event is sorted on a pool thread and returns to the UI thread, where its number tells
 * whether it is still the newest. A selection goes to the core first, then into the held state,
 * and ends with a test of the chosen outbound. A refused selection is logged, explained in a toast
 * and thrown to the caller.
 */
#include "features/proxy/notifier/proxies_overview_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/model/error_text.h"
#include "core/model/failure_error.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/haptic_service.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "quorvelcore/quorvel_core_service.h"
#include "state/scheduler.h"

#include <QThreadPool>

namespace zelno {

namespace {

const QString kTestedGroup = QStringLiteral("select");

} // namespace

Stream<ProxyGroup> ProxiesOverviewNotifier::build(Ref& ref) {
    if (!ref.watch(serviceRunningProvider))
        return Stream<ProxyGroup>::error(makeErrorPtr(ProxyFailure{ServiceNotRunning{}}));
    // Watched, so a new mode builds a new stream; its bookkeeping starts afresh, with an empty
    // held group.
    const ProxiesSort sort = ref.watch(proxiesSortNotifierProvider);
    const auto repository = ref.watch(proxyRepositoryProvider);
    const Logger logger = m_logger;
    const auto groups = repository->watchProxies();
    return Stream<ProxyGroup>([groups, sort, logger](StreamSink<ProxyGroup> sink) {
        // A group of tens of thousands of outbounds takes longer than a frame to sort, so a pool thread sorts it; only
        // the latest event reaches the sink, and the end waits for its sort.
        struct Sorting {
            // The group last published by this subscription, whose order a batch of delay results may keep.
            ProxyGroup held;
            int latest = 0;
            int pending = 0;
            bool ended = false;
        };
        // Shared by the event, end and UI-thread callbacks. The pool thread only carries the
        // pointer and sorts its own copies of the event's group and the held one, so the struct
        // needs no lock as long as events arrive on the UI thread.
        auto sorting = std::make_shared<Sorting>();
        return groups.forward(
            sink,
            [sink, sort, logger, sorting](const std::expected<ProxyGroup, ProxyFailure>& event) {
                // Errors take a number too: if event 1 is still being sorted when error 2 arrives,
                // 1 no longer equals the latest and its result cannot replace the error.
                const int number = ++sorting->latest;
                if (!event) {
                    logger.warning(QStringLiteral("error receiving proxies"), textOf(event.error()));
                    sink.addError(makeErrorPtr(event.error()));
                    return;
                }
                // Counted before the job starts, so an end that arrives during the sort knows to
                // wait. Errors return above this line because no job would count them down again.
                ++sorting->pending;
                QThreadPool::globalInstance()->start(
                    [sink, sort, sorting, number, group = *event, held = sorting->held] {
                        // Held by shared pointer, so passing the result to the UI thread copies a
                        // pointer and not the whole group.
                        auto sorted = std::make_shared<const ProxyGroup>(group.sortedBy(sort, held));
                        postToUiThread([sink, sorting, number, sorted] {
                            // Outdated results count down as well; otherwise the count would never
                            // return to 0 and the sink would stay open after the end.
                            --sorting->pending;
                            // Sorts may finish out of order: when 2 is done before 1, 2 is
                            // published and 1 is dropped on arrival.
                            if (number == sorting->latest) {
                                sorting->held = *sorted;
                                sink.add(*sorted);
                            }
                            if (sorting->ended && sorting->pending == 0)
                                sink.close();
                        });
                    });
            },
            {},
            [sink, sorting] {
                // Whichever comes last closes the sink: this handler if no sort is pending, else
                // the callback of the last sort.
                sorting->ended = true;
                if (sorting->pending == 0)
                    sink.close();
            });
    });
}

QCoro::Task<> ProxiesOverviewNotifier::changeProxy(QString groupTag, QString outboundTag) {
    m_logger.debug(QStringLiteral("changing proxy, group: [") + groupTag + QStringLiteral("] - outbound: [") +
                   outboundTag + u']');
    // This pointer into the state is used only before the first suspension, since a later event
    // may replace the value.
    const ProxyGroup* held = state().valueOrNull();
    if (!held || !held->hasGroup())
        co_return;
    // Everything needed after a suspension is taken now, because the notifier may be disposed
    // while the core answers. From then on, owner.alive() must be checked before this object is
    // touched.
    const Lifetime owner = lifetime();
    const Logger logger = m_logger;
    auto& haptics = ref().notifier(hapticServiceProvider);
    const auto repository = ref().read(proxyRepositoryProvider);
    co_await haptics.lightImpact();
    const auto selected = co_await repository->selectProxy(groupTag, outboundTag);
    if (!selected) {
        logger.warning(QStringLiteral("error selecting outbound"), textOf(selected.error()));
        // The toast has to come before the throw, which leaves the coroutine.
        if (owner.alive())
            tellWhyNotSelected(outboundTag, selected.error());
        throwFailure(selected.error());
    }
    if (owner.alive()) {
        // The group held now: events may have replaced it while the core answered.
        const ProxyGroup* current = state().valueOrNull();
        // Without a held group, or when withSelected() gives nothing, the state stays as it is and
        // the core's next groups bring the selection.
        auto changed = current ? current->withSelected(outboundTag.toStdString()) : std::nullopt;
        if (changed)
            setState(AsyncValue<ProxyGroup>::data(std::move(*changed)));
    }
    // Tested at once, as a connect tests the server it starts with: until a delay comes, the connection reads as still
    // connecting. The result arrives with the core's next groups.
    const auto tested = co_await repository->urlTest(outboundTag);
    // Only logged, not thrown: the selection itself has succeeded by now.
    if (!tested)
        logger.warning(QStringLiteral("error testing the chosen outbound"), textOf(tested.error()));
}

void ProxiesOverviewNotifier::tellWhyNotSelected(const QString& outboundTag, const ProxyFailure& failure) {
    // Without translations there is no toast, but the caller still throws the failure.
    const auto translations = ref().read(translationsProvider);
    if (!translations.isData())
        return;
    // The reason the core logged when it left the outbound out; else what it answered.
    std::optional<QString> reason = ref().read(quorvelCoreServiceProvider)->leftOutReason(outboundTag);
    if (!reason) {
        // An unexpected failure that carries an error is explained by that error's own text; every
        // other failure by the type text of its presentation.
        const auto* unexpected = std::get_if<ProxyUnexpectedFailure>(&failure);
        reason = unexpected && unexpected->error ? errorText(unexpected->error)
                                                 : present(failure, **translations.valueOrNull()).type;
    }
    QString name = outboundTag;
    // The core works with tags, the user sees display names. The tag stays as the name when no
    // item matches, and also replaces an empty display name below.
    if (const ProxyGroup* held = state().valueOrNull()) {
        for (int index = 0; index < held->size(); ++index) {
            if (QString::fromStdString(held->item(index).tag()) == outboundTag)
                name = QString::fromStdString(held->item(index).tagdisplay());
        }
    }
    ref()
        .read(inAppNotificationControllerProvider)
        ->showErrorToast((*translations.valueOrNull())
                             ->text(QStringLiteral("notices.proxyNotUsable"),
                                    {{QStringLiteral("name"), name.isEmpty() ? outboundTag : name},
                                     {QStringLiteral("reason"), *reason}}));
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
