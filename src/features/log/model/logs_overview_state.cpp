/*
 * Holds the viewer state's debug text, the shortening of messages for display, and the filter that
 * picks the entries to show.
 */
#include "features/log/model/logs_overview_state.h"

namespace zelno {

QString textOf(const LogsOverviewState& state) {
    return QStringLiteral("LogsOverviewState(logs: ") + textOf(state.logs) + QStringLiteral(", paused: ") +
           describe(state.paused) + QStringLiteral(", filter: ") + state.filter + QStringLiteral(", levelFilter: ") +
           describe(state.levelFilter) + u')';
}

QString extractMessage(const QString& message) {
    // The split keeps empty parts, so an empty message still yields one word and last() has
    // something to return. "a b c d" becomes "c d", and "a b" becomes "b".
    const QStringList words = message.split(u' ');
    if (words.size() > 2)
        return words.sliced(2).join(u' ');
    return words.last();
}

QList<LogEntity> filterLogs(const QList<LogEntity>& entries, const QString& filter,
                            std::optional<LogLevel> minimumLevel) {
    // With no filter in force the list is returned as it is; Qt shares the data, so nothing is
    // copied.
    if (filter.isEmpty() && !minimumLevel)
        return entries;
    QList<LogEntity> kept;
    for (const LogEntity& entry : entries) {
        if (minimumLevel && entry.level < *minimumLevel)
            continue;
        if (!filter.isEmpty() && !entry.message.contains(filter, Qt::CaseSensitive))
            continue;
        kept.append(entry);
    }
    return kept;
}

} // namespace zelno
