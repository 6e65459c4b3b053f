#include "features/profile/view/json_tree_delegate.h"

#include "features/profile/model/json_editor_templates.h"
#include "features/profile/view/json_tree_model.h"
#include "ui/theme/icons.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

namespace zelno {

namespace {

constexpr int kGap = 10;
constexpr int kIconSize = 16;
constexpr int kIndentStep = 18;
constexpr int kKeyGap = 5;
constexpr int kCheckSize = 12;
constexpr int kEmptyFieldWidth = 400;
constexpr int kRowWidth = 960;

int fieldWidth(bool isKey, bool number, int textWidth) {
    const int widest = isKey ? 100 : number ? 80 : kEmptyFieldWidth;
    return std::clamp(textWidth, 20, widest);
}

QString separatorText() {
    return QStringLiteral(" :");
}

} // namespace

JsonTreeDelegate::JsonTreeDelegate(JsonTreeModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

JsonTreeDelegate::Layout JsonTreeDelegate::layoutOf(const JsonEditorModel::Row& row, const QRect& rect,
                                                    const QFontMetrics& metrics) const {
    Layout layout;
    const int top = rect.top();
    const int height = rect.height();
    int x = rect.left() + kGap;
    layout.menu = QRect(x, top, kIconSize + 8, height);
    x += kIconSize + 8 + kIndentStep * (row.depth + 1);
    const bool root = row.depth == 0;
    if (row.kind != JsonEditorModel::RowKind::scalar) {
        layout.fold = QRect(x, top, kIconSize, height);
        x += kIconSize + kGap;
        const int keyWidth = metrics.horizontalAdvance(row.key);
        layout.key = QRect(x, top, root || row.inList ? keyWidth : fieldWidth(true, false, keyWidth), height);
        x = layout.key.right() + 1 + kKeyGap;
        layout.summary = QRect(x, top, metrics.horizontalAdvance(row.summary), height);
        return layout;
    }
    x += 20;
    const int keyWidth = metrics.horizontalAdvance(row.key);
    layout.key = QRect(x, top, row.inList ? keyWidth : fieldWidth(true, false, keyWidth), height);
    x = layout.key.right() + 1 + metrics.horizontalAdvance(separatorText()) + kKeyGap;
    int valueWidth = 0;
    if (row.truth)
        valueWidth = kCheckSize + 4 + metrics.horizontalAdvance(row.valueText);
    else if (JsonEditorTemplates::choices(row.dottedPath))
        valueWidth = metrics.horizontalAdvance(row.valueText) + kIconSize + 4;
    else
        valueWidth = row.valueText.isEmpty() ? kEmptyFieldWidth
                                             : fieldWidth(false, row.number, metrics.horizontalAdvance(row.valueText));
    layout.value = QRect(x, top, valueWidth, height);
    return layout;
}

JsonTreeDelegate::Part JsonTreeDelegate::partAt(const JsonEditorModel::Row& row, const QRect& rect, const QPoint& point,
                                                const QFontMetrics& metrics) const {
    const Layout layout = layoutOf(row, rect, metrics);
    if (layout.menu.contains(point))
        return Part::menu;
    const bool container = row.kind != JsonEditorModel::RowKind::scalar;
    if (container && layout.fold.contains(point))
        return Part::fold;
    if (layout.key.contains(point)) {
        // The root's name and list indexes are not editable; in a list the index folds its item.
        if (row.depth == 0 || row.inList)
            return container ? Part::fold : Part::none;
        return Part::key;
    }
    if (container && row.inList && layout.summary.contains(point))
        return Part::fold;
    if (!container && layout.value.contains(point))
        return Part::value;
    return Part::none;
}

void JsonTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() >= m_model.editor().rowCount())
        return;
    const JsonEditorModel::Row row = m_model.rowAt(index);
    const QPalette& palette = option.palette;
    const QColor text = palette.color(QPalette::Text);
    const QColor muted = palette.color(QPalette::PlaceholderText);
    const Layout layout = layoutOf(row, option.rect, option.fontMetrics);
    painter->save();
    // The layout measures with the item's font; the painter must draw with the same one.
    painter->setFont(option.font);
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = palette.color(QPalette::Highlight);
        focus.setAlphaF(0.12f);
        painter->fillRect(option.rect, focus);
    }
    Icons::paint(*painter, Icon::moreHoriz, layout.menu.adjusted(0, 7, -8, -7), muted);
    if (row.kind != JsonEditorModel::RowKind::scalar)
        Icons::paint(*painter, row.expanded ? Icon::expandMore : Icon::chevronRight, layout.fold.adjusted(0, 7, 0, -7),
                     text);
    if (row.highlighted) {
        QColor mark = palette.color(QPalette::Highlight);
        mark.setAlphaF(0.35f);
        painter->fillRect(layout.key.adjusted(-2, 5, 2, -5), mark);
    }
    painter->setPen(text);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(layout.key, flags, option.fontMetrics.elidedText(row.key, Qt::ElideRight, layout.key.width()));
    if (row.kind != JsonEditorModel::RowKind::scalar) {
        painter->setPen(muted);
        painter->drawText(layout.summary, flags, row.summary);
        painter->restore();
        return;
    }
    painter->drawText(QRect(layout.key.right() + 1, option.rect.top(), 20, option.rect.height()), flags,
                      separatorText());
    QRect value = layout.value;
    if (row.truth) {
        QStyleOptionButton check;
        check.rect = QRect(value.left(), value.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
        check.state = QStyle::State_Enabled | (*row.truth ? QStyle::State_On : QStyle::State_Off);
        check.palette = palette;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
        value.setLeft(value.left() + kCheckSize + 4);
    } else if (JsonEditorTemplates::choices(row.dottedPath)) {
        Icons::paint(*painter, Icon::arrowDropDown,
                     QRect(value.right() - kIconSize, value.top() + 7, kIconSize, value.height() - 14), text);
        value.setRight(value.right() - kIconSize - 4);
        QColor line = palette.color(QPalette::Highlight);
        painter->fillRect(QRect(layout.value.left(), layout.value.bottom() - 5, layout.value.width(), 2), line);
    }
    painter->setPen(row.number ? palette.color(QPalette::Link) : text);
    painter->drawText(value, flags, option.fontMetrics.elidedText(row.valueText, Qt::ElideRight, value.width()));
    painter->restore();
}

QSize JsonTreeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // One size for every row, so the view lays out hundreds of thousands of rows without measuring each: wide enough
    // for a deep row's key and its widest value field.
    return {kRowWidth, JsonEditorModel::kRowHeight};
}

QWidget* JsonTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const JsonEditorModel::Row row = m_model.rowAt(index);
    if (m_editedPart == Part::value) {
        if (const QStringList* list = JsonEditorTemplates::choices(row.dottedPath)) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("jsonChoiceField"));
            combo->addItems(*list);
            return combo;
        }
    }
    auto* field = new QLineEdit(parent);
    field->setObjectName(m_editedPart == Part::key ? QStringLiteral("jsonKeyField") : QStringLiteral("jsonValueField"));
    field->setProperty("dense", true);
    return field;
}

void JsonTreeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const JsonEditorModel::Row row = m_model.rowAt(index);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(row.valueText));
        return;
    }
    auto* field = static_cast<QLineEdit*>(editor);
    // A member just added opens with an empty key.
    field->setText(m_editedPart == Part::key ? (row.startsEditing ? QString() : row.key) : row.valueText);
    field->selectAll();
}

void JsonTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    const JsonPath path = m_model.rowAt(index).path;
    JsonEditorModel& model = m_model.editor();
    // The edit re-lays the rows, which the view must not see while it is closing this editor.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() < 0)
            return;
        const std::string choice = combo->currentText().toStdString();
        QMetaObject::invokeMethod(
            &m_model, [&model, path, choice] { model.setValue(path, choice); }, Qt::QueuedConnection);
        return;
    }
    const QString text = static_cast<QLineEdit*>(editor)->text();
    if (m_editedPart == Part::key)
        QMetaObject::invokeMethod(
            &m_model, [&model, path, text] { model.commitKey(path, text); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(
            &m_model, [&model, path, text] { model.commitValue(path, text); }, Qt::QueuedConnection);
}

void JsonTreeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const JsonEditorModel::Row row = m_model.rowAt(index);
    const Layout layout = layoutOf(row, option.rect, option.fontMetrics);
    QRect area = m_editedPart == Part::key ? layout.key : layout.value;
    area.setWidth(std::max(area.width(), m_editedPart == Part::key ? 100 : 200));
    editor->setGeometry(area.adjusted(-4, 2, 4, -2));
}

} // namespace zelno
