/*
 * Serves log entries to a Qt view and turns each new snapshot into row changes at the two ends.
 * setEntries reverses the snapshot, overlapOf finds how much of the current rows it continues, and
 * data works out a row's shown text when the view asks for it.
 */
#include "features/log/model/log_list_model.h"

#include "features/log/model/logs_overview_state.h"

#include <algorithm>

namespace zelno {

namespace {

// How many of `rows`' last entries `next` starts with.
qsizetype overlapOf(const QList<LogEntity>& rows, const QList<LogEntity>& next) {
    // The longest overlap is tried first: rows A B C and next B C D fail at 3 and match at 2, with
    // B C.
    for (qsizetype length = std::min(rows.size(), next.size()); length > 0; --length) {
        if (std::equal(rows.end() - length, rows.end(), next.begin()))
            return length;
    }
    return 0;
}

} // namespace

LogListModel::LogListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int LogListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LogEntity& entry = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return extractMessage(entry.message);
    case Qt::ToolTipRole:
    case RawMessageRole:
        return entry.message;
    case LevelRole:
        return static_cast<int>(entry.level);
    case LevelNameRole:
        return QString::fromUtf8(enumName(entry.level)).toUpper();
    case TimeRole:
        return formatUtcTime(entry.time);
    default:
        return {};
    }
}

void LogListModel::setEntries(const QList<LogEntity>& newestFirst) {
    QList<LogEntity> next(newestFirst.rbegin(), newestFirst.rend());
    if (next == m_rows)
        return;
    const qsizetype kept = overlapOf(m_rows, next);
    const qsizetype dropped = m_rows.size() - kept;
    if (kept == 0 && !m_rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    } else if (dropped > 0) {
        beginRemoveRows({}, 0, int(dropped) - 1);
        m_rows.remove(0, dropped);
        endRemoveRows();
    }
    if (next.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(next.size()) - 1);
        // After the removals m_rows equals the first `kept` entries of `next`, so replacing the
        // whole list adds just the rows announced above.
        m_rows = std::move(next);
        endInsertRows();
    }
}

} // namespace zelno

#include "moc_log_list_model.cpp"
