#pragma once

#include "core/logger/logger.h"
#include "core/utils/callback_debouncer.h"
#include "features/log/model/log_failure.h"
#include "features/log/model/logs_overview_state.h"
#include "features/log/notifier/held_latest_throttle.h"
#include "state/providers.h"

#include <QList>
#include <chrono>
#include <cstdint>
#include <expected>

namespace zelno {

// The log viewer's list: the core's newest messages, newest first, filtered by text and minimum level, at most one
// update per 250 ms. Leaving the viewer pauses the updates and coming back resumes them, unless the user paused;
// a pause holds only the newest update, however long it lasts. Filters and the list survive rebuilds.
class LogsOverviewNotifier : public Notifier<LogsOverviewState> {
public:
    using Update = std::expected<QList<LogEntity>, LogFailure>;

    LogsOverviewState build(Ref& ref) override;

    // Refilters 200 ms after the last call; none counts as no filter.
    void filterMessage(std::optional<QString> text);
    // Refilters at once; none shows every level.
    void filterLevel(std::optional<LogLevel> level);
    void pause();
    void resume();
    // Empties the core's buffer and the list; a failure is only logged.
    QCoro::Task<> clear();

private:
    QCoro::Task<> startListening(std::uint64_t generation);
    void handle(const Update& update);
    void setPaused(bool paused);

    HeldLatestThrottle<Update> m_throttle{std::chrono::milliseconds(250), [this](Update update) { handle(update); }};
    Subscription m_subscription;
    std::uint64_t m_generation = 0;
    // Newest first, unfiltered.
    QList<LogEntity> m_all;
    QString m_filter;
    std::optional<LogLevel> m_level;
    CallbackDebouncer m_debouncer{std::chrono::milliseconds(200)};
    const Logger m_logger = Logger::forType<LogsOverviewNotifier>();
};

// Kept 20 s after the viewer closes, so coming back keeps the filters, the paused state and the list.
inline const auto logsOverviewNotifierProvider =
    NotifierProvider<LogsOverviewNotifier>("logsOverviewNotifierProvider").disposeDelay(std::chrono::seconds(20));

} // namespace zelno
