/*
 * Connects the JSON model to a header bar and two views of one value, a tree and a text field.
 * Buttons, search, clicks, keys, menu entries and typed text call the model; onStateChanged then
 * brings the labels, the text view, the error look and the scroll position into line with it.
 * Members such as m_shownText, m_scrolledMatch and m_headerRowCount hold what was last applied, so
 * a repeated report does not reload, scroll or rearrange again. The header has no words and the
 * row menu does not open until setTranslations has run.
 */
#include "features/profile/view/json_editor.h"

#include "core/localization/translations.h"
#include "features/profile/model/json_tree_model.h"
#include "features/profile/view/json_tree_delegate.h"
#include "features/profile/view/profile_icons.h"
#include "ui/theme/icons.h"

#include <QActionGroup>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zelno {

namespace {

// The view scrolls this long after a match is focused, over this long.
constexpr int kScrollDelayMs = 150;
constexpr int kScrollDurationMs = 200;
// Expand All of a large configuration adds hundreds of thousands of rows; laid out this many at a time, a few
// milliseconds each, the window keeps answering between the batches.
constexpr int kLayoutBatch = 40000;

// A header button that shows its words.
QToolButton* headerTextButton(const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A header button that shows only its icon, in the colours of `owner`. It has no parent until a
// layout takes it in.
QToolButton* headerButton(const QString& name, Icon icon, const QWidget* owner) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    button->setIcon(Icons::icon(icon, owner, QPalette::HighlightedText));
    return button;
}

} // namespace

// The model comes first, as the tree model and the delegate are built on it. The state handler is
// set near the end, so onStateChanged cannot run before the widgets it touches exist; showEditor
// then makes the first full pass.
JsonEditor::JsonEditor(nlohmann::ordered_json value, std::function<void(JsonEditorModel::EditedValue)> onChanged,
                       JsonEditorModel::Options options, std::function<void(QString)> copy, QWidget* parent)
    : QFrame(parent)
    , m_model(std::make_unique<JsonEditorModel>(std::move(value), std::move(onChanged), std::move(options)))
    , m_copy(std::move(copy))
    , m_header(new QWidget(this))
    , m_title(new QLabel(m_header))
    , m_results(new QLabel(m_header))
    , m_searchBox(new QWidget(m_header))
    , m_search(new QLineEdit(m_searchBox))
    , m_body(new QStackedWidget(this))
    , m_tree(new QListView(m_body))
    , m_text(new QPlainTextEdit(m_body))
    , m_scroll(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("jsonEditor"));
    setProperty("role", QStringLiteral("jsonEditor"));
    // The value reads left to right in every language; the header around it reads as the page does.
    m_body->setLayoutDirection(Qt::LeftToRight);
    m_header->setObjectName(QStringLiteral("jsonEditorHeader"));
    m_header->setProperty("role", QStringLiteral("jsonEditorHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_viewButton = headerButton(QStringLiteral("jsonEditorViewButton"), Icon::arrowDropDown, this);
    m_viewButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Needed once here, since changeEvent only hears of later changes of direction.
    placeViewArrow();
    m_viewButton->setPopupMode(QToolButton::InstantPopup);
    auto* views = new QMenu(m_viewButton);
    m_viewButton->setMenu(views);
    m_results->setObjectName(QStringLiteral("jsonSearchResults"));
    m_search->setObjectName(QStringLiteral("jsonSearchField"));
    m_search->setProperty("dense", true);
    m_search->setMaximumWidth(100);
    m_search->setClearButtonEnabled(false);
    m_next = headerButton(QStringLiteral("jsonSearchNext"), Icon::arrowDownward, this);
    m_previous = headerButton(QStringLiteral("jsonSearchPrevious"), Icon::arrowUpward, this);
    m_expandAll = headerTextButton(QStringLiteral("jsonExpandAll"));
    m_collapseAll = headerTextButton(QStringLiteral("jsonCollapseAll"));
    m_format = headerTextButton(QStringLiteral("jsonFormat"));
    m_copyButton = headerTextButton(QStringLiteral("jsonCopy"));

    m_searchIcon = new QLabel(m_searchBox);
    m_searchIcon->setObjectName(QStringLiteral("jsonSearchIcon"));
    paintSearchIcon();
    auto* searchRow = new QHBoxLayout(m_searchBox);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(4);
    searchRow->addWidget(m_searchIcon);
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_next);
    searchRow->addWidget(m_previous);

    // The tools are nested so that placeHeaderTools can move them as one block, or move the
    // buttons alone below the search.
    m_tools = new QWidget(m_header);
    m_searchTools = new QWidget(m_tools);
    auto* searchTools = new QHBoxLayout(m_searchTools);
    searchTools->setContentsMargins(0, 0, 0, 0);
    searchTools->setSpacing(6);
    searchTools->addWidget(m_results);
    searchTools->addWidget(m_searchBox);
    m_buttons = new QWidget(m_tools);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    for (QWidget* widget : {m_expandAll, m_collapseAll, m_format, m_copyButton})
        buttons->addWidget(widget);
    m_toolRows = new QGridLayout(m_tools);
    m_toolRows->setContentsMargins(0, 0, 0, 0);
    m_toolRows->setHorizontalSpacing(6);
    m_toolRows->setVerticalSpacing(0);
    m_toolRows->addWidget(m_searchTools, 0, 0, Qt::AlignRight);
    m_toolRows->addWidget(m_buttons, 0, 1, Qt::AlignRight);
    m_headerRows = new QGridLayout(m_header);
    m_headerRows->setContentsMargins(10, 2, 6, 2);
    m_headerRows->setHorizontalSpacing(6);
    m_headerRows->setVerticalSpacing(0);
    m_headerRows->addWidget(m_title, 0, 0);
    m_headerRows->addWidget(m_viewButton, 0, 1);
    // The empty column 2 takes all spare width and so keeps the tools at the far end of the
    // header.
    m_headerRows->setColumnStretch(2, 1);
    m_headerRows->addWidget(m_tools, 0, 3);
    // The header wraps rather than set the editor's narrowest width.
    m_header->setMinimumWidth(1);
    m_header->installEventFilter(this);

    m_treeModel = new JsonTreeModel(*m_model, this);
    m_delegate = new JsonTreeDelegate(*m_treeModel, this);
    m_tree->setObjectName(QStringLiteral("jsonTree"));
    m_tree->setModel(m_treeModel);
    m_tree->setItemDelegate(m_delegate);
    // One row's size then stands for all, so the view need not measure each row of a large tree.
    m_tree->setUniformItemSizes(true);
    m_tree->setLayoutMode(QListView::Batched);
    m_tree->setBatchSize(kLayoutBatch);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view never opens a field by itself: edit() does, once clicked or the key handling has
    // chosen the key or the value.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse events arrive at the viewport and key events at the tree itself, so both need the
    // filter.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_text->setObjectName(QStringLiteral("jsonTextView"));
    m_text->setProperty("role", QStringLiteral("contentField"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_body->addWidget(m_tree);
    m_body->addWidget(m_text);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body, 1);

    m_scroll->setDuration(kScrollDurationMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& offset) { m_tree->verticalScrollBar()->setValue(offset.toInt()); });

    // The view shown is the one ticked.
    auto* shownView = new QActionGroup(views);
    // Tree comes before text: setTranslations and onStateChanged address these actions as 0 and 1.
    for (const JsonEditorModel::Editor editor : {JsonEditorModel::Editor::tree, JsonEditorModel::Editor::text}) {
        QAction* view = shownView->addAction(QString());
        view->setCheckable(true);
        views->addAction(view);
        connect(view, &QAction::triggered, this, [this, editor] { showEditor(editor); });
    }
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->setSearchText(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_model->searchNext(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_model->searchNext(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_model->searchPrevious(); });
    connect(m_expandAll, &QToolButton::clicked, this, [this] { m_model->expandAll(); });
    connect(m_collapseAll, &QToolButton::clicked, this, [this] { m_model->collapseAll(); });
    // After formatting, onStateChanged finds that the model's text differs from m_shownText and
    // reloads the text view.
    connect(m_format, &QToolButton::clicked, this, [this] {
        m_model->formatText();
        onStateChanged();
    });
    // The text comes from the model, so copying works the same way whichever view is shown.
    connect(m_copyButton, &QToolButton::clicked, this, [this] { m_copy(m_model->copyText()); });
    // Only typing gets past the flag. m_shownText is updated before the model is, so a state
    // change reported from within setText finds both texts equal and does not reload the field,
    // which would throw the cursor back to the start.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingText)
            return;
        m_shownText = m_text->toPlainText();
        m_model->setText(m_shownText);
        emit textEdited();
    });
    m_model->setStateChangedHandler([this] { onStateChanged(); });
    showEditor(JsonEditorModel::Editor::tree);
}

// Members are destroyed before QObject deletes the child widgets, so m_model is gone while the
// tree, its model and the delegate still exist. Hence the view is detached and the handlers, one
// of which captures `this`, are cleared first.
JsonEditor::~JsonEditor() {
    // The view goes before the model it reads.
    m_tree->setModel(nullptr);
    m_model->setRowsChangedHandler({});
    m_model->setStateChangedHandler({});
}

// `translations` must not be null, as it is read at once. The delegate shares the same object.
void JsonEditor::setTranslations(std::shared_ptr<const Translations> translations) {
    m_translations = std::move(translations);
    m_delegate->setTranslations(m_translations);
    // The rows are painted, not made of widgets, so they take on new words only when drawn again.
    m_tree->viewport()->update();
    const auto& t = m_translations->pages.profileDetails.editor;
    m_title->setText(t.title() + QStringLiteral("  "));
    m_viewButton->setToolTip(t.changeEditor());
    m_viewButton->menu()->actions().at(0)->setText(t.tree());
    m_viewButton->menu()->actions().at(1)->setText(t.text());
    m_search->setPlaceholderText(t.search());
    m_search->setAccessibleName(t.search());
    for (const auto& [button, text] : {std::pair{m_next, t.next()}, std::pair{m_previous, t.previous()}}) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    }
    for (const auto& [button, text] : {std::pair{m_expandAll, t.expandAll()}, std::pair{m_collapseAll, t.collapseAll()},
                                       std::pair{m_format, t.format()}, std::pair{m_copyButton, t.copy()}})
        button->setText(text);
    m_tree->setAccessibleName(t.title());
    m_text->setAccessibleName(t.title());
    // Sets the words that depend on the state, the view's name and the result count, and places
    // the header's tools again for the new text widths.
    onStateChanged();
}

// The model learns of the switch first, because onStateChanged asks it which view is shown. The
// visibility changes come before that call too: hidden widgets do not count in the width hints
// that placeHeaderTools adds up.
void JsonEditor::showEditor(JsonEditorModel::Editor editor) {
    m_model->setEditor(editor);
    const bool tree = editor == JsonEditorModel::Editor::tree;
    m_body->setCurrentWidget(tree ? m_tree : static_cast<QWidget*>(m_text));
    if (!tree)
        showText();
    m_searchBox->setVisible(tree);
    m_expandAll->setVisible(tree);
    m_collapseAll->setVisible(tree);
    m_format->setVisible(!tree);
    if (tree)
        m_search->setFocus();
    onStateChanged();
}

// Brings the widgets into line with the model. It runs on the model's reports and after a change
// of view, of language or of format, so it has to bear being called when nothing has changed.
void JsonEditor::onStateChanged() {
    const bool tree = m_model->editor() == JsonEditorModel::Editor::tree;
    const QList<QAction*> views = m_viewButton->menu()->actions();
    // Ticking an action in code does not emit triggered, so this does not lead back into
    // showEditor.
    views.at(0)->setChecked(tree);
    views.at(1)->setChecked(!tree);
    if (m_translations) {
        const auto& t = m_translations->pages.profileDetails.editor;
        // The button names the view shown in the words of its menu.
        m_viewButton->setText(tree ? t.tree() : t.text());
        const std::optional<int> count = m_model->resultCount();
        m_results->setText(count ? t.results(*count) : QString());
    }
    // The test is whether there is a count at all, so a search with 0 results still shows its
    // label.
    m_results->setVisible(tree && m_model->resultCount());
    // Compared with the text last shown rather than read back from the field: reading a large text takes long.
    if (!tree && m_shownText != m_model->text())
        showText();
    const bool invalid = m_model->hasParseError();
    // Style rules that depend on a property are matched when a widget is polished, so a change
    // needs a new polish. The comparison spares that work on every other state change; before the
    // first error the unset property reads as false.
    if (property("invalid").toBool() != invalid) {
        for (QWidget* widget : {static_cast<QWidget*>(this), m_header}) {
            widget->setProperty("invalid", invalid);
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
        }
    }
    placeHeaderTools();
    // Scrolls only for a new match, so that folding a row does not pull the tree back to the old
    // one. The count matters too: when more typing cuts 5 matches to 2, the focused one may still
    // have the same number but lie elsewhere.
    if (tree && (m_model->focusedMatch() != m_scrolledMatch || m_model->matchCount() != m_scrolledMatchCount))
        scrollToFocusedMatch();
}

// setPlainText emits textChanged just as typing does. The flag keeps that from going back to the
// model and from being announced as the user's edit through textEdited.
void JsonEditor::showText() {
    m_settingText = true;
    m_shownText = m_model->text();
    m_text->setPlainText(m_shownText);
    m_settingText = false;
}

// The match is recorded before the offset is known, so a match without an offset is not tried
// again at each state change.
void JsonEditor::scrollToFocusedMatch() {
    m_scrolledMatch = m_model->focusedMatch();
    m_scrolledMatchCount = m_model->matchCount();
    const std::optional<int> offset = m_model->focusedScrollOffset();
    if (!offset)
        return;
    // The offset is fixed now, but the scroll bar is read when the timer fires, so the range is
    // the one the tree has by then. A later request stops the running scroll and goes on from
    // where the bar stands. The timer is bound to the editor and does not fire once that is gone.
    QTimer::singleShot(kScrollDelayMs, this, [this, target = *offset] {
        m_scroll->stop();
        QScrollBar* bar = m_tree->verticalScrollBar();
        m_scroll->setStartValue(bar->value());
        // A match near the end may ask for more than the bar can give: an offset of 900 with a
        // maximum of 600 ends at 600.
        m_scroll->setEndValue(std::clamp(target, 0, bar->maximum()));
        m_scroll->start();
    });
}

void JsonEditor::placeHeaderTools() {
    // On a narrow window the search and the buttons take a second row instead of being cut off, and the buttons a
    // third one where the two do not fit side by side either.
    const QMargins margins = m_headerRows->contentsMargins();
    const int spacing = m_headerRows->horizontalSpacing();
    const int tools =
        m_searchTools->sizeHint().width() + m_toolRows->horizontalSpacing() + m_buttons->sizeHint().width();
    const int oneRow = margins.left() + m_title->sizeHint().width() + m_viewButton->sizeHint().width() + tools +
                       2 * spacing + margins.right();
    const int width = m_header->width();
    // With a title of 80, a view button of 70, a search of 150 and buttons of 200, the tools take
    // 150 + 6 + 200 = 356. One row then needs 10 + 80 + 70 + 356 + 12 + 6 = 534 and two rows need
    // 10 + 356 + 6 = 372, so a width of 400 gives two rows and 371 gives three.
    const int rows = width >= oneRow ? 1 : width >= margins.left() + tools + margins.right() ? 2 : 3;
    // Moving the tools can resize the header, which calls this method again through the event
    // filter; an unchanged count ends that round. The count starts at 1, which is how the
    // constructor lays the header out.
    if (rows == m_headerRowCount)
        return;
    m_headerRowCount = rows;
    m_headerRows->removeWidget(m_tools);
    m_toolRows->removeWidget(m_buttons);
    if (rows == 1)
        m_headerRows->addWidget(m_tools, 0, 3);
    else
        m_headerRows->addWidget(m_tools, 1, 0, 1, 4, Qt::AlignRight);
    // The tools already sit in the header's second row here, so the second row of their own grid
    // is the third one on screen.
    if (rows == 3)
        m_toolRows->addWidget(m_buttons, 1, 0, Qt::AlignRight);
    else
        m_toolRows->addWidget(m_buttons, 0, 1, Qt::AlignRight);
}

// The size of 18 matches the icons of the header buttons, and the pixel ratio keeps the glyph
// sharp on dense screens.
void JsonEditor::paintSearchIcon() {
    m_searchIcon->setPixmap(
        Icons::pixmap(Icon::search, 18, palette().color(QPalette::HighlightedText), devicePixelRatioF()));
}

// A direction set on the button itself stops it from inheriting its parent's, so this has to run
// again whenever the editor's direction changes.
void JsonEditor::placeViewArrow() {
    // The drop-down arrow follows the view's name: the button lays out against the reading direction.
    m_viewButton->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
}

// Such events can arrive while the constructor is still running, when the icon label and the view
// button are null; hence the checks.
void JsonEditor::changeEvent(QEvent* event) {
    // A label keeps the picture it was given; the buttons' icons read the palette whenever they are drawn.
    if (event->type() == QEvent::PaletteChange && m_searchIcon)
        paintSearchIcon();
    if (event->type() == QEvent::LayoutDirectionChange && m_viewButton)
        placeViewArrow();
    QFrame::changeEvent(event);
}

// Handles resizes of the header, left clicks on rows and keys on the tree. A resize is passed on
// after use, while a click on a row and the keys handled below end here.
bool JsonEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::Resize)
        placeHeaderTools();
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_tree->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            clicked(index, mouse->position().toPoint());
            return true;
        }
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex index = m_tree->currentIndex();
        // A key the row's open field left unused comes on to the tree; the field is still the one being edited.
        if (!index.isValid() || m_tree->indexWidget(index))
            return false;
        const JsonEditorModel::Row row = m_treeModel->rowAt(index);
        const bool container = row.kind != JsonEditorModel::RowKind::scalar;
        switch (key->key()) {
        case Qt::Key_Right:
        case Qt::Key_Left:
            // Left acts only on an expanded row and Right only on a folded one. An expanded row
            // with Left compares true with true and folds; with Right it compares true with false
            // and stays open.
            if (container && row.expanded == (key->key() == Qt::Key_Left))
                m_model->toggleExpanded(row.path);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            // A scalar opens its value. A container has no value field, so its key opens instead,
            // except for list items and the root, which have no key to edit.
            if (!container)
                edit(index, static_cast<int>(JsonTreeDelegate::Part::value));
            else if (!row.inList && row.depth > 0)
                edit(index, static_cast<int>(JsonTreeDelegate::Part::key));
            return true;
        // visualRect is in viewport coordinates, so it is the viewport that maps the row's lower
        // left corner to the screen.
        case Qt::Key_Menu:
            openRowMenu(index.row(), m_tree->viewport()->mapToGlobal(m_tree->visualRect(index).bottomLeft()));
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The delegate paints the parts of a row and therefore also tells which one lies under `point`,
// given in viewport coordinates.
void JsonEditor::clicked(const QModelIndex& index, const QPoint& point) {
    m_tree->setCurrentIndex(index);
    const JsonEditorModel::Row row = m_treeModel->rowAt(index);
    using Part = JsonTreeDelegate::Part;
    switch (m_delegate->partAt(row, m_tree->visualRect(index), point, m_tree->font())) {
    case Part::menu:
        openRowMenu(index.row(), m_tree->viewport()->mapToGlobal(point));
        break;
    case Part::fold:
        m_model->toggleExpanded(row.path);
        break;
    case Part::key:
        edit(index, static_cast<int>(Part::key));
        break;
    case Part::value:
        // `truth` is set for booleans alone, and a click flips them without a field. The test is
        // for presence, so a false value gets here too and becomes true.
        if (row.truth)
            m_model->setValue(row.path, !*row.truth);
        else
            edit(index, static_cast<int>(Part::value));
        break;
    case Part::none:
        break;
    }
}

// The part has to be set first, as the view asks the delegate for its field within edit(). It is
// passed as an int because the header only declares the delegate's class and cannot name its
// nested type.
void JsonEditor::edit(const QModelIndex& index, int part) {
    m_delegate->setEditedPart(static_cast<JsonTreeDelegate::Part>(part));
    // The edited row is the current one, so the keys its field passes on are known to be the field's.
    m_tree->setCurrentIndex(index);
    m_tree->edit(index);
}

std::optional<Icon> JsonEditor::menuIcon(const JsonEditorModel::MenuEntry& entry) {
    using Kind = JsonEditorModel::MenuEntry::Kind;
    switch (entry.kind) {
    case Kind::remove:
        return ProfileIcon::deleteOutline;
    case Kind::snippet:
        return ProfileIcon::extension;
    case Kind::outboundTemplate:
        return ProfileIcon::addBox;
    case Kind::newEntry: {
        // Values and icons are paired by position, so both lists must keep the same order: "bool"
        // is at 2 and gets checkBox. An unlisted value gets no icon.
        static const QStringList values = {"string", "num", "bool", "map", "list"};
        const Icon icons[] = {ProfileIcon::textFields, ProfileIcon::pin, ProfileIcon::checkBox, ProfileIcon::dataObject,
                              ProfileIcon::dataArray};
        const auto at = values.indexOf(entry.value);
        return at < 0 ? std::nullopt : std::optional(icons[at]);
    }
    case Kind::insertHeading:
    case Kind::appendHeading:
    case Kind::divider:
        break;
    }
    return std::nullopt;
}

QString JsonEditor::menuText(const JsonEditorModel::MenuEntry& entry) const {
    using Kind = JsonEditorModel::MenuEntry::Kind;
    // Relies on openRowMenu having checked that there are translations.
    const auto& t = m_translations->pages.profileDetails.editor;
    switch (entry.kind) {
    case Kind::insertHeading:
        return t.insert();
    case Kind::appendHeading:
        return t.append();
    case Kind::remove:
        return m_translations->common.delete_();
    case Kind::snippet:
    case Kind::outboundTemplate:
        return entry.name;
    case Kind::newEntry: {
        // The same order as in menuIcon, paired with the words: "map" is at 3 and reads as
        // t.object(). An unlisted value is shown as it is.
        static const QStringList values = {"string", "num", "bool", "map", "list"};
        const QString texts[] = {t.string(), t.number(), t.boolean(), t.object(), t.list()};
        const auto at = values.indexOf(entry.value);
        return at < 0 ? entry.value : texts[at];
    }
    case Kind::divider:
        break;
    }
    return {};
}

void JsonEditor::openRowMenu(int row, const QPoint& position) {
    if (!m_translations || row < 0 || row >= m_model->rowCount())
        return;
    // The entries keep the row's path rather than its number, since numbers shift when rows are
    // added, removed or folded.
    const JsonPath path = m_model->row(row).path;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("jsonRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const JsonEditorModel::MenuEntry& entry : m_model->menu(path)) {
        using Kind = JsonEditorModel::MenuEntry::Kind;
        if (entry.kind == Kind::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuText(entry));
        if (const std::optional<Icon> icon = menuIcon(entry))
            action->setIcon(Icons::icon(*icon, menu, QPalette::WindowText));
        if (entry.kind == Kind::insertHeading || entry.kind == Kind::appendHeading) {
            action->setEnabled(false);
            continue;
        }
        // The path and the value are copied into the handler, because it runs after this method
        // has returned and the loop's entry is gone.
        connect(action, &QAction::triggered, this, [this, path, value = entry.value] {
            m_model->select(path, value);
            // A member added through the menu opens its key for typing.
            JsonPath added = path;
            added.emplace_back(std::string("new_key_added"));
            // The row is looked up after select has changed the value. Where there is no such
            // member under the path, as after a removal, rowOf gives nothing and no field opens.
            if (const std::optional<int> at = m_model->rowOf(added))
                edit(m_treeModel->index(*at), static_cast<int>(JsonTreeDelegate::Part::key));
        });
    }
    // popup returns at once, unlike exec; the chosen action arrives later through the event loop,
    // and the menu deletes itself on closing.
    menu->popup(position);
}

} // namespace zelno

#include "moc_json_editor.cpp"
