#pragma once

#include "features/log/model/log_entity.h"

#include <QAbstractListModel>
#include <QList>

namespace zelno {

// The viewer's entries as rows, oldest at the top and newest at the bottom. A new list arrives as row changes: the
// entries that dropped out of the core's buffer are removed at the top and the new ones appended at the bottom, so
// the scroll position survives the updates.
class LogListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        LevelRole = Qt::UserRole + 1,
        LevelNameRole,
        TimeRole,
        RawMessageRole,
    };

    explicit LogListModel(QObject* parent = nullptr);

    // `newestFirst` as the viewer's state holds it.
    void setEntries(const QList<LogEntity>& newestFirst);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // Oldest first.
    QList<LogEntity> m_rows;
};

} // namespace zelno
