/*
 * Connects the core's log stream to the viewer's state. build starts a listener that waits for the
 * repository and then pushes each update into the throttle. The throttle hands the newest one to
 * handle, which keeps the reversed list in m_all and publishes its filtered part. The filter
 * methods work from m_all, so they need no new update from the core.
 */
#include "features/log/notifier/logs_overview_notifier.h"

#include "core/model/failure_error.h"
#include "core/utils/detach.h"
#include "features/log/data/log_repository.h"
#include "quorvelcore/core_restart_signal.h"

#include <algorithm>

namespace zelno {

LogsOverviewState LogsOverviewNotifier::build(Ref& ref) {
    // A listener left waiting by an earlier build compares its number with the current one and
    // gives up.
    const std::uint64_t generation = ++m_generation;
    // Drops an update held since the last build and any pause with it, to match the new state,
    // whose `paused` is false.
    m_throttle.reset();
    ref.onCancel([this] {
        if (m_throttle.isPaused())
            return;
        m_logger.debug(QStringLiteral("pausing"));
        m_throttle.pause();
    });
    ref.onResume([this] {
        // The user's pause is recorded in the state, the one made by onCancel only in the
        // throttle. That tells them apart, so coming back undoes only the second.
        if (state().paused || !m_throttle.isPaused())
            return;
        m_logger.debug(QStringLiteral("resuming"));
        m_throttle.resume();
    });
    ref.onDispose([this] {
        m_logger.debug(QStringLiteral("disposing"));
        m_subscription.cancel();
    });
    // Watching the signal makes a change of it rebuild this notifier, which then subscribes anew.
    ref.watch(coreRestartSignalProvider);
    detach(startListening(generation), QStringLiteral("listening to logs"), m_logger);
    // The filters live in members, so a rebuild puts them back into the new state.
    return LogsOverviewState{.filter = m_filter, .levelFilter = m_level};
}

QCoro::Task<> LogsOverviewNotifier::startListening(std::uint64_t generation) {
    m_logger.debug(QStringLiteral("adding listeners"));
    m_subscription.cancel();
    // Taken before the wait, because the notifier may be gone after it. `owner` must be asked
    // first: the && then reads m_generation only while the object still exists.
    const Lifetime owner = lifetime();
    std::shared_ptr<LogRepository> repository;
    try {
        repository = co_await ref().future(logRepositoryProvider);
    } catch (...) {
        if (owner.alive() && generation == m_generation) {
            auto next = state();
            next.logs = AsyncValue<QList<LogEntity>>::error(std::current_exception());
            setState(std::move(next));
        }
        co_return;
    }
    // A rebuild or a disposal while waiting started listening anew or ended it.
    if (!owner.alive() || generation != m_generation)
        co_return;
    // The core's buffer is empty until its first message, and a core that is not running ends the stream without
    // one: either way the viewer shows an empty list instead of waiting.
    m_subscription = repository->watchLogs()
                         .startWith(Update(QList<LogEntity>{}))
                         .listen([this](const Update& update) { m_throttle.push(update); }, {},
                                 [this, owner, generation] {
                                     // A stream that ends at once ends inside the build, whose state would replace
                                     // what the flush delivers.
                                     Scheduler::current().defer([this, owner, generation] {
                                         // Checked again, since a rebuild or a disposal may come
                                         // between the end of the stream and this deferred call.
                                         if (owner.alive() && generation == m_generation)
                                             m_throttle.flush();
                                     });
                                 });
}

void LogsOverviewNotifier::handle(const Update& update) {
    auto next = state();
    if (update) {
        m_all = *update;
        // Updates arrive oldest first, while m_all and the state are newest first.
        std::reverse(m_all.begin(), m_all.end());
        next.logs = AsyncValue<QList<LogEntity>>::data(filterLogs(m_all, m_filter, m_level));
    } else {
        m_all.clear();
        next.logs = AsyncValue<QList<LogEntity>>::error(makeErrorPtr(update.error()));
    }
    setState(std::move(next));
}

void LogsOverviewNotifier::filterMessage(std::optional<QString> text) {
    // Set before the debounce, so an update that arrives within the 200 ms is already filtered by
    // the new text.
    m_filter = text.value_or(QString());
    m_debouncer.call([this] {
        // While loading or after an error there is no list to refilter, and publishing one would
        // hide that condition.
        if (!state().logs.isData())
            return;
        auto next = state();
        next.filter = m_filter;
        next.logs = AsyncValue<QList<LogEntity>>::data(filterLogs(m_all, m_filter, m_level));
        setState(std::move(next));
    });
}

void LogsOverviewNotifier::filterLevel(std::optional<LogLevel> level) {
    m_level = level;
    if (!state().logs.isData())
        return;
    auto next = state();
    next.levelFilter = m_level;
    next.logs = AsyncValue<QList<LogEntity>>::data(filterLogs(m_all, m_filter, m_level));
    setState(std::move(next));
}

void LogsOverviewNotifier::pause() {
    m_logger.debug(QStringLiteral("pausing"));
    m_throttle.pause();
    setPaused(true);
}

void LogsOverviewNotifier::resume() {
    m_logger.debug(QStringLiteral("resuming"));
    m_throttle.resume();
    setPaused(false);
}

void LogsOverviewNotifier::setPaused(bool paused) {
    auto next = state();
    next.paused = paused;
    setState(std::move(next));
}

QCoro::Task<> LogsOverviewNotifier::clear() {
    m_logger.debug(QStringLiteral("clearing"));
    const Lifetime owner = lifetime();
    // The local shared_ptr keeps the repository alive through the second wait. An exception from
    // this one leaves through the task, to whoever awaits or detaches it.
    const std::shared_ptr<LogRepository> repository = co_await ref().future(logRepositoryProvider);
    const auto cleared = co_await repository->clearLogs();
    if (!owner.alive())
        co_return;
    if (!cleared) {
        m_logger.warning(QStringLiteral("error clearing logs"), textOf(cleared.error()));
        co_return;
    }
    // The unfiltered list must go too, or the next filter change would bring the cleared entries
    // back.
    m_all.clear();
    auto next = state();
    next.logs = AsyncValue<QList<LogEntity>>::data({});
    setState(std::move(next));
}

} // namespace zelno
