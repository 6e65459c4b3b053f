#pragma once

#include "features/profile/model/json_editor_model.h"

#include <QAbstractListModel>

namespace zelno {

// The JSON editor's visible rows for a list view: one item per row of the headless model, which says which rows an
// edit or a fold replaced, so the view keeps its scroll position and repaints only those.
class JsonTreeModel final : public QAbstractListModel {
    Q_OBJECT

public:
    JsonTreeModel(JsonEditorModel& editor, QObject* parent = nullptr);

    // The view's layout asks for the index of every row, hundreds of thousands of them after Expand All: checked here
    // without the two further virtual calls of the general check.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    // The key as display text; "key: value" or "key summary" as accessible text.
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    JsonEditorModel& editor() const { return m_editor; }
    JsonEditorModel::Row rowAt(const QModelIndex& index) const { return m_editor.row(index.row()); }

private:
    void apply(JsonEditorModel::RowsChange change);

    JsonEditorModel& m_editor;
    int m_rows;
};

} // namespace zelno
