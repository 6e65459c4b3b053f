/*
 * Draws one row of a JSON tree, tells which part of it a point hits, and edits its key or value in
 * place. layoutOf works out the boxes of a row's parts; painting, hit testing, the reported texts
 * and the editor's position each compute it anew, so they agree only when given the same rectangle
 * and font. setEditedPart has to be called before the view opens an editor, because the editor
 * callbacks read that one member to tell a key from a value. A finished edit reaches the
 * JsonEditorModel behind the tree model through a queued call, once control is back in the event
 * loop.
 */
#include "features/profile/view/json_tree_delegate.h"

#include "core/localization/translations.h"
#include "features/profile/model/json_editor_templates.h"
#include "features/profile/model/json_tree_model.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace zelno {

namespace {

constexpr int kGap = 10;
// The side of the caret and of the drop-down arrow. The menu dots get a box 8 pixels wider, so
// their target is larger than their icon.
constexpr int kIconSize = 16;
// Applied depth + 1 times, so even the root stands one step in from the dots.
constexpr int kIndentStep = 18;
constexpr int kKeyGap = 5;
constexpr int kCheckSize = 12;
// Serves both as the width of an empty field and as the widest a text value's field can get.
constexpr int kEmptyFieldWidth = 400;
constexpr int kRowWidth = 960;

// Rounded up: a field one fraction of a pixel narrower than its text would cut the text short.
int widthOf(const QFontMetricsF& metrics, const QString& text) {
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

// A text that fits its field comes back unchanged, so this can be called without testing first.
QString elided(const QFontMetricsF& metrics, const QString& text, const QRect& field) {
    return metrics.elidedText(text, Qt::ElideRight, field.width());
}

// An empty key or text is a wide blank area, so it can still be clicked.
int fieldWidth(bool isKey, bool number, int textWidth) {
    if (textWidth == 0)
        return kEmptyFieldWidth;
    // Text 7 pixels wide gets a 20-pixel field, a 150-pixel key is held to 100 and a 95-pixel
    // number to 80. What no longer fits is elided when drawn.
    const int widest = isKey ? 100 : number ? 80 : kEmptyFieldWidth;
    return std::clamp(textWidth, 20, widest);
}

QString separatorText() {
    return QStringLiteral(" :");
}

} // namespace

// The model is kept by reference and must outlive the delegate.
JsonTreeDelegate::JsonTreeDelegate(JsonTreeModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

// While this is null, a drop-down shows its raw value instead of a hint and the dots get no
// tooltip from here.
void JsonTreeDelegate::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
}

// True only for a path that has a choice list which lacks the current value. Layout, painting and
// the combo box all decide by this test, so the hint's width, colour and placeholder go together.
bool JsonTreeDelegate::showsHint(const JsonEditorModel::Row& row) const {
    const QStringList* list = JsonEditorTemplates::choices(row.dottedPath);
    return m_translations && list && !list->contains(row.valueText);
}

QString JsonTreeDelegate::valueShown(const JsonEditorModel::Row& row) const {
    if (!showsHint(row))
        return row.valueText;
    // Named as the member of an outbound: "Select .flow".
    const QString member = QString(row.dottedPath).remove(QStringLiteral("config.outbounds"));
    // m_translations is not null here, since showsHint is false without it.
    return m_translations->text(QStringLiteral("jsonEditor.selectHint"), {{QStringLiteral("path"), member}});
}

// Moves x from left to right and leaves the boxes a row does not have as null rectangles. In a
// rect starting at 0, a root container has its dots at 10, its caret at 52 and its key at 78; a
// scalar at depth 1 has its key at 90.
JsonTreeDelegate::Layout JsonTreeDelegate::layoutOf(const JsonEditorModel::Row& row, const QRect& rect,
                                                    const QFontMetricsF& metrics) const {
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
        const int keyWidth = widthOf(metrics, row.key);
        // The root's name and list indexes cannot be edited, so they take their exact text width
        // instead of a clamped field.
        layout.key = QRect(x, top, root || row.inList ? keyWidth : fieldWidth(true, false, keyWidth), height);
        // QRect::right() is the last column inside the box, so the next free one is right() + 1.
        x = layout.key.right() + 1 + kKeyGap;
        layout.summary = QRect(x, top, widthOf(metrics, row.summary), height);
        return layout;
    }
    // A scalar has no caret. These 20 pixels take the place of the caret's 26, so its key starts 6
    // pixels left of a container's at the same depth.
    x += 20;
    const int keyWidth = widthOf(metrics, row.key);
    layout.key = QRect(x, top, row.inList ? keyWidth : fieldWidth(true, false, keyWidth), height);
    x = layout.key.right() + 1 + widthOf(metrics, separatorText()) + kKeyGap;
    // Measures the text really shown, which for a drop-down may be the hint and not the stored
    // value.
    const int textWidth = widthOf(metrics, valueShown(row));
    // Checkbox and drop-down rows are not clamped: 30 pixels of text make a box of 46 with the
    // checkbox and 50 with the arrow. Truth is tested before choices here and in paint, and both
    // must keep that order or the text lands beside the wrong mark.
    int valueWidth = 0;
    if (row.truth)
        valueWidth = kCheckSize + 4 + textWidth;
    else if (JsonEditorTemplates::choices(row.dottedPath))
        valueWidth = textWidth + kIconSize + 4;
    else
        valueWidth = fieldWidth(false, row.number, textWidth);
    layout.value = QRect(x, top, valueWidth, height);
    // Starts as the whole value box, then gives back what was added for the mark, which leaves
    // exactly the text's width.
    layout.valueText = layout.value;
    if (row.truth)
        layout.valueText.setLeft(layout.value.left() + kCheckSize + 4);
    else if (JsonEditorTemplates::choices(row.dottedPath))
        layout.valueText.setRight(layout.value.right() - kIconSize - 4);
    return layout;
}

// Repeats the measuring and eliding of paint, so a change to how paint shortens a text has to be
// made here too.
JsonTreeDelegate::ShownTexts JsonTreeDelegate::shownTexts(const JsonEditorModel::Row& row, const QRect& rect,
                                                          const QFont& font) const {
    const QFontMetricsF metrics(font);
    const Layout layout = layoutOf(row, rect, metrics);
    ShownTexts shown{elided(metrics, row.key, layout.key), {}};
    // A container leaves the value empty; its summary is drawn unshortened and is not reported.
    if (row.kind == JsonEditorModel::RowKind::scalar)
        shown.value = elided(metrics, valueShown(row), layout.valueText);
    return shown;
}

// Tests the boxes one after another and returns at the first hit. The gaps, the separator and a
// summary outside a list give none. A hit on the checkbox or the drop-down arrow counts as the
// value, because its box includes them.
JsonTreeDelegate::Part JsonTreeDelegate::partAt(const JsonEditorModel::Row& row, const QRect& rect, const QPoint& point,
                                                const QFont& font) const {
    const Layout layout = layoutOf(row, rect, QFontMetricsF(font));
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
    // Both texts of a list item thus fold it, while a member's summary does not react.
    if (container && row.inList && layout.summary.contains(point))
        return Part::fold;
    if (!container && layout.value.contains(point))
        return Part::value;
    return Part::none;
}

void JsonTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // An index beyond the editor's current rows is left blank, without asking rowAt for it.
    if (index.row() >= m_model.editor().rowCount())
        return;
    const JsonEditorModel::Row row = m_model.rowAt(index);
    const QPalette& palette = option.palette;
    const QColor text = palette.color(QPalette::Text);
    const QColor muted = palette.color(QPalette::PlaceholderText);
    const QFontMetricsF metrics(option.font);
    const Layout layout = layoutOf(row, option.rect, metrics);
    painter->save();
    // The layout measures with the item's font; the painter must draw with the same one.
    painter->setFont(option.font);
    // Filled first, so that the icons and texts lie on top of the tint.
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = palette.color(QPalette::Highlight);
        focus.setAlphaF(0.12f);
        painter->fillRect(option.rect, focus);
        if (option.widget && showsFocusRing(option.widget))
            paintFocusRing(*painter, option.rect, 4, text);
    }
    // Trims the 24-pixel target back to the 16-pixel icon.
    Icons::paint(*painter, Icon::moreHoriz, layout.menu.adjusted(0, 7, -8, -7), muted);
    if (row.kind != JsonEditorModel::RowKind::scalar)
        Icons::paint(*painter, row.expanded ? Icon::expandMore : Icon::chevronRight, layout.fold.adjusted(0, 7, 0, -7),
                     text);
    if (row.highlighted) {
        // A matched key field on a tint of the error colour, a matched list index on the highlight colour.
        const bool listIndex = row.inList && row.depth > 0;
        QColor mark = listIndex ? palette.color(QPalette::Highlight) : FixedColours::error;
        mark.setAlphaF(listIndex ? 0.35f : 0.3f);
        // Has to come before the key is drawn, or the tint would lie over its text.
        painter->fillRect(layout.key.adjusted(-2, 5, 2, -5), mark);
    }
    painter->setPen(text);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(layout.key, flags, elided(metrics, row.key, layout.key));
    if (row.kind != JsonEditorModel::RowKind::scalar) {
        painter->setPen(muted);
        painter->drawText(layout.summary, flags, row.summary);
        painter->restore();
        return;
    }
    // The separator starts right after the key's box; layoutOf has kept its measured width plus 5
    // pixels free before the value.
    painter->drawText(QRect(layout.key.right() + 1, option.rect.top(), 20, option.rect.height()), flags,
                      separatorText());
    if (row.truth) {
        QStyleOptionButton check;
        check.rect = QRect(layout.value.left(), layout.value.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
        check.state = QStyle::State_Enabled | (*row.truth ? QStyle::State_On : QStyle::State_Off);
        check.palette = palette;
        // An option without a widget falls back to the application's style.
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
    } else if (JsonEditorTemplates::choices(row.dottedPath)) {
        const QRect& value = layout.value;
        Icons::paint(*painter, Icon::arrowDropDown,
                     QRect(value.right() - kIconSize, value.top() + 7, kIconSize, value.height() - 14), text);
        QColor line = palette.color(QPalette::Highlight);
        painter->fillRect(QRect(value.left(), value.bottom() - 5, value.width(), 2), line);
    }
    // A hint stays muted even on a number row.
    painter->setPen(showsHint(row) ? muted : row.number ? palette.color(QPalette::Link) : text);
    painter->drawText(layout.valueText, flags, elided(metrics, valueShown(row), layout.valueText));
    painter->restore();
}

QSize JsonTreeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // One size for every row, so the view lays out hundreds of thousands of rows without measuring each: wide enough
    // for a deep row's key and its widest value field.
    return {kRowWidth, JsonEditorModel::kRowHeight};
}

// Only a value with a choice list gets a combo box; a key, or any other value, gets a line edit.
// setEditorData and setModelData tell the two apart by the widget's type.
QWidget* JsonTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    const JsonEditorModel::Row row = m_model.rowAt(index);
    if (m_editedPart == Part::value) {
        if (const QStringList* list = JsonEditorTemplates::choices(row.dottedPath)) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("jsonChoiceField"));
            combo->addItems(*list);
            if (showsHint(row))
                combo->setPlaceholderText(valueShown(row));
            // A pick is the whole edit: it is reported and the box closes at once, not at the next focus change.
            auto* self = const_cast<JsonTreeDelegate*>(this);
            // activated comes only from the user's pick, even of the entry already chosen, so
            // setCurrentIndex in setEditorData commits nothing. commitData must go first, while
            // the combo still holds the pick to read.
            connect(combo, &QComboBox::activated, self, [self, combo] {
                emit self->commitData(combo);
                emit self->closeEditor(combo);
            });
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
        // findText gives -1 for a value outside the list, which leaves nothing selected and lets
        // the placeholder show.
        combo->setCurrentIndex(combo->findText(row.valueText));
        return;
    }
    // The cast relies on createEditor making nothing but combo boxes and line edits.
    auto* field = static_cast<QLineEdit*>(editor);
    // A member just added opens with an empty key.
    field->setText(m_editedPart == Part::key ? (row.startsEditing ? QString() : row.key) : row.valueText);
    field->selectAll();
}

void JsonTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    // Taken now, while the index still names this row: the queued call finds its target by path,
    // so it does not depend on row numbers.
    const JsonPath path = m_model.rowAt(index).path;
    JsonEditorModel& model = m_model.editor();
    // The edit re-lays the rows, which the view must not see while it is closing this editor.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Closing the box without a pick keeps a value that is not among the choices.
        if (combo->currentIndex() < 0)
            return;
        const std::string choice = combo->currentText().toStdString();
        // The lambda holds its own copies of path and choice, as the editor may be gone when it
        // runs. With m_model as context, the call is dropped if that object is destroyed first.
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
    const Layout layout = layoutOf(row, option.rect, QFontMetricsF(option.font));
    QRect area = m_editedPart == Part::key ? layout.key : layout.value;
    // A short field still leaves room to type: a 20-pixel key opens as 100, and 108 with the 4
    // pixels added on each side.
    area.setWidth(std::max(area.width(), m_editedPart == Part::key ? 100 : 200));
    editor->setGeometry(area.adjusted(-4, 2, 4, -2));
}

bool JsonTreeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    // The index is checked before rowAt is asked for its row. Other positions and event types go
    // on to the base class.
    if (event->type() == QEvent::ToolTip && m_translations && index.isValid() &&
        index.row() < m_model.editor().rowCount() &&
        partAt(m_model.rowAt(index), option.rect, event->pos(), option.font) == Part::menu) {
        // Passing the row's rectangle lets the tooltip stay until the mouse leaves the row, not
        // just the dots.
        QToolTip::showText(event->globalPos(), m_translations->text(QStringLiteral("jsonEditor.addNewObject")),
                           view->viewport(), option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace zelno

#include "moc_json_tree_delegate.cpp"
