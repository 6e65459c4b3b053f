#include "features/profile/model/json_tree_model.h"

namespace zelno {

JsonTreeModel::JsonTreeModel(JsonEditorModel& editor, QObject* parent)
    : QAbstractListModel(parent)
    , m_editor(editor)
    , m_rows(editor.rowCount()) {
    m_editor.setRowsChangedHandler([this](JsonEditorModel::RowsChange change) { apply(change); });
}

QModelIndex JsonTreeModel::index(int row, int column, const QModelIndex& parent) const {
    return !parent.isValid() && column == 0 && row >= 0 && row < m_rows ? createIndex(row, column) : QModelIndex();
}

int JsonTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant JsonTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= std::min(m_rows, m_editor.rowCount()))
        return {};
    if (role == Qt::DisplayRole)
        return m_editor.row(index.row()).key;
    if (role == Qt::AccessibleTextRole) {
        const JsonEditorModel::Row row = m_editor.row(index.row());
        return row.kind == JsonEditorModel::RowKind::scalar ? row.key + QStringLiteral(": ") + row.valueText
                                                            : row.key + QLatin1Char(' ') + row.summary;
    }
    return {};
}

Qt::ItemFlags JsonTreeModel::flags(const QModelIndex& index) const {
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

void JsonTreeModel::apply(JsonEditorModel::RowsChange change) {
    // Rows that stay in place only repaint; the rest are removed and inserted as ranges.
    const int kept = std::min(change.removed, change.inserted);
    // Every row has the same size, so the view needs no new layout of all its rows for a change of what they show.
    if (kept > 0)
        emit dataChanged(index(change.first), index(change.first + kept - 1),
                         {Qt::DisplayRole, Qt::AccessibleTextRole});
    if (change.removed > kept) {
        beginRemoveRows({}, change.first + kept, change.first + change.removed - 1);
        m_rows -= change.removed - kept;
        endRemoveRows();
    } else if (change.inserted > kept) {
        beginInsertRows({}, change.first + kept, change.first + change.inserted - 1);
        m_rows += change.inserted - kept;
        endInsertRows();
    }
}

} // namespace zelno

#include "moc_json_tree_model.cpp"
