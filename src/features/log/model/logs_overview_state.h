#pragma once

#include "features/log/model/log_entity.h"
#include "singbox/model/log_level.h"
#include "state/async_value.h"

#include <QList>
#include <QString>
#include <optional>

namespace zelno {

// What the log viewer shows: the filtered entries (newest first), whether the user paused it, and the filters in
// force.
struct LogsOverviewState {
    AsyncValue<QList<LogEntity>> logs = AsyncValue<QList<LogEntity>>::loading();
    bool paused = false;
    QString filter;
    // No minimum level: every level passes.
    std::optional<LogLevel> levelFilter;

    friend bool operator==(const LogsOverviewState&, const LogsOverviewState&) = default;
};

// "LogsOverviewState(logs: <logs>, paused: false, filter: , levelFilter: null)"
QString textOf(const LogsOverviewState& state);

// The text a row shows for a message: without its first two words when it has more than two (words split at every
// single blank), else its last word.
QString extractMessage(const QString& message);

// The entries, in order, whose message contains `filter` (case-sensitive) and whose level is at least
// `minimumLevel`.
QList<LogEntity> filterLogs(const QList<LogEntity>& entries, const QString& filter,
                            std::optional<LogLevel> minimumLevel);

} // namespace zelno
