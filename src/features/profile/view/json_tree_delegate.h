#pragma once

#include "features/profile/model/json_editor_model.h"

#include <QStyledItemDelegate>
#include <memory>

namespace zelno {

class JsonTreeModel;
class Translations;

// Paints one row of the JSON editor's tree (menu dots, indentation, fold caret, key, summary or value) and edits a
// key or a value in place: a click on the caret folds, on a key or a value opens a field or a choice list, on a
// truth value toggles it, on the dots asks for the row's menu. A drop-down whose value is none of its choices shows a
// hint naming the member.
class JsonTreeDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Part { none, menu, fold, key, value };

    explicit JsonTreeDelegate(JsonTreeModel& model, QObject* parent = nullptr);

    void setTranslations(std::shared_ptr<const Translations> translations);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // The row menu's tooltip over the dots.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The key and the value as a row in `rect` shows them in `font`: cut short only where they overflow their field.
    struct ShownTexts {
        QString key;
        QString value;
    };
    ShownTexts shownTexts(const JsonEditorModel::Row& row, const QRect& rect, const QFont& font) const;

    // What a click at `point` inside the row's `rect`, drawn in `font`, reaches.
    Part partAt(const JsonEditorModel::Row& row, const QRect& rect, const QPoint& point, const QFont& font) const;
    // The field that the next edit opens.
    void setEditedPart(Part part) { m_editedPart = part; }

private:
    struct Layout {
        QRect menu;
        QRect fold;
        QRect key;
        QRect summary;
        QRect value;
        // The value's text within `value`, beside a checkbox or a drop-down arrow.
        QRect valueText;
    };
    Layout layoutOf(const JsonEditorModel::Row& row, const QRect& rect, const QFontMetricsF& metrics) const;
    // The value's text, or the drop-down's hint while the value is none of its choices.
    QString valueShown(const JsonEditorModel::Row& row) const;
    bool showsHint(const JsonEditorModel::Row& row) const;

    JsonTreeModel& m_model;
    std::shared_ptr<const Translations> m_translations;
    Part m_editedPart = Part::none;
};

} // namespace zelno
