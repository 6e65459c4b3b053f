/*
 * Drives a live JsonEditor over a small fixed document and checks what its tree, header and menus
 * show and do. A test usually finds a model row by key, turns its path into a rectangle in the
 * tree's viewport, then asks the delegate what is drawn there or sends a Qt event to it. Edits go
 * through real field widgets and reach the model only after the event loop has turned, so results
 * are read after pumping it. Palette and layout direction belong to the whole application, so the
 * tests that change them restore them through scope guards.
 */
#include "core/localization/translations.h"
#include "features/profile/view/json_editor.h"
#include "features/profile/view/json_tree_delegate.h"
#include "qstring_printer.h"
#include "ui/theme/icons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using nlohmann::ordered_json;

// The one key meant to be cut short; the test for whole texts skips it and then checks it
// separately.
const QString kLongKey = QStringLiteral("a_member_name_wider_than_its_field");

// An outbound whose "flow" is none of its choices, next to one whose "flow" is.
ordered_json editedOutbounds() {
    // Tests pick rows by key and occurrence, so members added here can shift them: "flow" appears
    // twice, first with a listed choice and then without one, while "server", "server_port" and
    // "tls" appear once. The endpoints are written as array() because empty braces would not make
    // an empty array.
    return ordered_json{
        {"outbounds",
         {{{"type", "vless"},
           {"tag", "node-1"},
           {"server", "server-1.example.com"},
           {"server_port", 443},
           {"flow", "xtls-rprx-vision"},
           {"tls", {{"enabled", true}, {"server_name", "sni-1.example.com"}}},
           {kLongKey.toStdString(), "x"}},
          {{"type", "vless"}, {"tag", "node-2"}, {"flow", "xtls-rprx-direct"}}}},
        {"endpoints", ordered_json::array()},
    };
}

// Each test gets an editor of its own, so edits and fonts set on the tree do not carry over to the
// next.
class JsonEditorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks do nothing, so the tests see an edit through the model and not through
        // what the editor reports.
        editor = std::make_unique<JsonEditor>(
            editedOutbounds(), [](JsonEditorModel::EditedValue) {},
            JsonEditorModel::Options{.expandedObjects = {{"outbounds"}, {"endpoints"}}}, [](QString) {});
        editor->setTranslations(std::make_shared<const Translations>());
        // Options names just the two top-level lists; this opens the objects inside them too, so
        // that rowNamed can find their members.
        editor->model().expandAll();
        editor->resize(1200, 700);
        // Showing the editor and running the loop lets layout finish before a test reads
        // rectangles. The width matters as well: the test of blank fields probes more than 800
        // pixels along one row.
        editor->show();
        QApplication::processEvents();
    }

    // The cast is unchecked, so the tree's item delegate has to be a JsonTreeDelegate.
    JsonTreeDelegate& delegate() const { return *static_cast<JsonTreeDelegate*>(editor->tree()->itemDelegate()); }

    // Returns a copy, which does not follow later edits; read the model again for a new value. nth
    // drops only on a matching key, because && skips the decrement otherwise: for ("flow", 1) the
    // first match compares 1 with 0 and leaves 0, and the second match is returned. Too few
    // matches give nullopt.
    std::optional<JsonEditorModel::Row> rowNamed(const QString& key, int nth = 0) const {
        for (int i = 0; i < editor->model().rowCount(); ++i) {
            const JsonEditorModel::Row row = editor->model().row(i);
            if (row.key == key && nth-- == 0)
                return row;
        }
        return std::nullopt;
    }

    // Goes by path, not by a remembered row number, so it stays right when rows above come or go.
    // The row must still be in the model, since rowOf's result is dereferenced unchecked. The
    // rectangle is in viewport coordinates.
    QRect rectOf(const JsonEditorModel::Row& row) const {
        const int at = *editor->model().rowOf(row.path);
        return editor->tree()->visualRect(editor->tree()->model()->index(at, 0));
    }

    std::unique_ptr<JsonEditor> editor;
};

// Integer advances are rounded: a field of the rounded width is narrower than a text whose advance rounds down.
TEST_F(JsonEditorViewTest, KeysAndValuesThatFitTheirFieldsAreShownWhole) {
    struct Case {
        const char* family;
        int pixels;
    };
    for (const Case& sample :
         {Case{"Noto Sans", 14}, Case{"Noto Sans", 15}, Case{"DejaVu Sans", 13}, Case{"Noto Sans Arabic", 14}}) {
        QFont font(QString::fromLatin1(sample.family));
        font.setPixelSize(sample.pixels);
        // The font is set on the tree as well as passed to shownTexts, so that the row rectangles
        // and the text are measured with the same one.
        editor->tree()->setFont(font);
        for (int i = 0; i < editor->model().rowCount(); ++i) {
            const JsonEditorModel::Row row = editor->model().row(i);
            if (row.key == kLongKey)
                continue;
            const auto shown = delegate().shownTexts(row, rectOf(row), editor->tree()->font());
            EXPECT_EQ(shown.key, row.key) << sample.family << ' ' << sample.pixels;
            // A value that is none of its drop-down's choices shows the drop-down's hint, whole as well.
            const QString value = row.valueText == "xtls-rprx-direct" ? QStringLiteral("Select .flow") : row.valueText;
            // Rows that are not scalars have their key checked but not their value text.
            if (row.kind == JsonEditorModel::RowKind::scalar) {
                EXPECT_EQ(shown.value, value) << sample.family << ' ' << sample.pixels;
            }
        }
        const auto longRow = rowNamed(kLongKey);
        ASSERT_TRUE(longRow);
        const QString longKey = delegate().shownTexts(*longRow, rectOf(*longRow), editor->tree()->font()).key;
        EXPECT_LT(longKey.size(), kLongKey.size()) << "keys beyond their field's widest are still cut short";
    }
}

TEST_F(JsonEditorViewTest, ADropDownShowsItsValueOrAHintNamingTheMember) {
    const auto chosen = rowNamed("flow", 0);
    const auto other = rowNamed("flow", 1);
    ASSERT_TRUE(chosen && other);
    const QFont font = editor->tree()->font();
    EXPECT_EQ(delegate().shownTexts(*chosen, rectOf(*chosen), font).value, "xtls-rprx-vision");
    EXPECT_EQ(delegate().shownTexts(*other, rectOf(*other), font).value, "Select .flow");
}

TEST_F(JsonEditorViewTest, TheRowMenuDotsCarryTheirTooltip) {
    const auto row = rowNamed("server");
    ASSERT_TRUE(row);
    const QRect rect = rectOf(*row);
    QWidget* viewport = editor->tree()->viewport();
    const auto hover = [viewport](QPoint point) {
        // Sent straight to the viewport, the event asks for the tooltip without waiting for the
        // hover delay. The global position is needed as well, because tooltips are placed on the
        // screen.
        QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    // The far end is probed first, while no tip is up. Qt hides a tip with a short delay, so one
    // raised by the dots could still be visible here if the order were reversed.
    EXPECT_EQ(hover(QPoint(rect.right() - 10, rect.center().y())), "");
    EXPECT_EQ(hover(QPoint(rect.left() + 16, rect.center().y())), "Add new object");
}

// The field's own keys reach the tree after the field is done with them; they must not open the row a second time.
TEST_F(JsonEditorViewTest, OneKeyOpensOneFieldAndLeavingItCommitsWithoutAnotherEdit) {
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture; a
    // static list is reachable without that. Being static it outlives the test, hence the clear()
    // for repeated runs.
    static QStringList warnings;
    warnings.clear();
    // Item views warn when asked to open an edit that cannot start, so a second attempt on the
    // same row would end up in this list.
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            warnings << message;
    });
    const auto row = rowNamed("server_port");
    ASSERT_TRUE(row);
    QListView* tree = editor->tree();
    const QModelIndex index = tree->model()->index(*editor->model().rowOf(row->path), 0);
    const auto press = [](QWidget* target, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    struct Case {
        Qt::Key inField;
        QString text;
        QString value;
    };
    // The rounds build on each other. F2 inside the field is followed by Escape, so the typed 8443
    // is dropped and 443 stays; Return then commits 8443, and Enter replaces that with 9443.
    for (const auto& [inField, text, value] :
         {Case{Qt::Key_F2, "8443", "443"}, Case{Qt::Key_Return, "8443", "8443"}, Case{Qt::Key_Enter, "9443", "9443"}}) {
        // F2 edits the tree's current row, so the row is selected again at the start of each
        // round.
        tree->setCurrentIndex(index);
        press(tree, Qt::Key_F2);
        const auto fields = tree->findChildren<QLineEdit*>(QStringLiteral("jsonValueField"));
        ASSERT_EQ(fields.size(), 1) << text.toStdString();
        fields.front()->setText(text);
        press(fields.front(), inField);
        if (inField == Qt::Key_F2)
            press(fields.front(), Qt::Key_Escape);
        // The field commits and closes on one turn of the loop, and the edit reaches the model on the next.
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
            // processEvents() may leave deferred deletions pending when no outer loop is running,
            // so they are delivered by hand; otherwise a closed field could still be found as a
            // child.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(tree->findChildren<QLineEdit*>(QStringLiteral("jsonValueField")).size(), 0) << text.toStdString();
        // The row is fetched anew, because the copy taken at the start still holds the old value.
        EXPECT_EQ(editor->model().row(*editor->model().rowOf(row->path)).valueText, value);
    }
    qInstallMessageHandler(previous);
    // Joined into one string so that a failure prints the warnings themselves.
    EXPECT_EQ(warnings.join(u'\n').toStdString(), "");
}

// A pick from a drop-down is the whole edit: it reaches the value and the box closes, without a focus change or Enter.
TEST_F(JsonEditorViewTest, APickFromADropDownIsTakenAtOnce) {
    // The second "flow" holds a value outside the choices, so the pick below is a real change.
    const auto row = rowNamed("flow", 1);
    ASSERT_TRUE(row);
    QListView* tree = editor->tree();
    tree->setCurrentIndex(tree->model()->index(*editor->model().rowOf(row->path), 0));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(tree, &f2);
    const auto boxes = tree->findChildren<QComboBox*>(QStringLiteral("jsonChoiceField"));
    ASSERT_EQ(boxes.size(), 1);
    QComboBox* box = boxes.front();
    const int picked = box->findText(QStringLiteral("xtls-rprx-vision"));
    ASSERT_GE(picked, 0);

    box->setCurrentIndex(picked);
    // Changing the index from code does not emit activated(), which QComboBox keeps for a user's
    // choice, so the signal is raised by hand to complete the pick.
    emit box->activated(picked);
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EXPECT_TRUE(tree->findChildren<QComboBox*>(QStringLiteral("jsonChoiceField")).isEmpty());
    // Index 1 is the second outbound. data() starts at the members of the document, with no
    // leading "config" as in the paths given to setValue.
    EXPECT_EQ(editor->model().data()["outbounds"][1]["flow"], "xtls-rprx-vision");
}

// A change of theme while the page is open recolours the header's pictures.
TEST_F(JsonEditorViewTest, TheHeaderIconsTakeTheColoursOfANewPalette) {
    const QPalette previous = QApplication::palette();
    QPalette palette = previous;
    palette.setColor(QPalette::HighlightedText, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(palette);
    // A scope guard restores the palette even when an ASSERT leaves the test early. It refers to
    // previous, which therefore has to be declared before it.
    const auto restore = qScopeGuard([&previous] { QApplication::setPalette(previous); });
    QApplication::processEvents();
    const QColor colour = editor->palette().color(QPalette::HighlightedText);
    // Makes sure that the new palette reached the editor; otherwise the icons would be compared in
    // some other colour.
    ASSERT_EQ(colour, QColor(0x12, 0x34, 0x56));
    const std::pair<const char*, Icon> buttons[] = {
        {"jsonSearchNext", Icon::arrowDownward},
        {"jsonSearchPrevious", Icon::arrowUpward},
        {"jsonEditorViewButton", Icon::arrowDropDown},
    };
    for (const auto& [name, icon] : buttons) {
        const auto* button = editor->findChild<QToolButton*>(QLatin1String(name));
        EXPECT_EQ(button->icon().pixmap(18).toImage(), Icons::pixmap(icon, 18, colour).toImage()) << name;
    }
    const auto* search = editor->findChild<QLabel*>(QStringLiteral("jsonSearchIcon"));
    ASSERT_NE(search, nullptr);
    // A label holds a finished pixmap, so the expected picture is drawn at the editor's own pixel
    // ratio to match in size.
    EXPECT_EQ(search->pixmap().toImage(),
              Icons::pixmap(Icon::search, 18, colour, editor->devicePixelRatioF()).toImage());
}

// The view button and its menu name the views in one spelling, and the menu ticks the view shown.
TEST_F(JsonEditorViewTest, TheHeaderNamesTheViewShownAndItsButtonsShowTheirWords) {
    const auto text = [this](const char* name) { return editor->findChild<QToolButton*>(QLatin1String(name))->text(); };
    EXPECT_EQ(text("jsonEditorViewButton"), "Tree");
    EXPECT_EQ(text("jsonExpandAll"), "Expand All");
    EXPECT_EQ(text("jsonCollapseAll"), "Collapse All");
    EXPECT_EQ(text("jsonCopy"), "Copy");
    const QList<QAction*> views = editor->viewButton()->menu()->actions();
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->text(), "Tree");
    EXPECT_EQ(views[1]->text(), "Text");
    EXPECT_TRUE(views[0]->isChecked());
    EXPECT_FALSE(views[1]->isChecked());
    views[1]->trigger();
    EXPECT_EQ(text("jsonEditorViewButton"), "Text");
    EXPECT_FALSE(views[0]->isChecked());
    EXPECT_TRUE(views[1]->isChecked());
    EXPECT_EQ(text("jsonFormat"), "Format");
    // Triggering a lone checkable action a second time would untick it; the view shown has to stay
    // ticked instead.
    views[1]->trigger();
    EXPECT_TRUE(views[1]->isChecked()) << "choosing the view shown keeps it ticked";
    views[0]->trigger();
    EXPECT_EQ(text("jsonEditorViewButton"), "Tree");
    EXPECT_TRUE(views[0]->isChecked());
    EXPECT_FALSE(views[1]->isChecked());
}

TEST_F(JsonEditorViewTest, AnEmptyKeyOrTextIsAWideBlankThatStillOpensItsField) {
    editor->model().setValue({"config", "endpoints"}, ordered_json{{"", ""}});
    // Expanded again after the value was replaced, so that the new member has a row to find.
    editor->model().expandAll();
    const auto row = rowNamed(QString());
    ASSERT_TRUE(row);
    const QRect rect = rectOf(*row);
    const QFont font = editor->tree()->font();
    int keyStart = -1;
    // Steps along the middle of the row one pixel at a time until the delegate first reports the
    // key, which avoids fixing the indent in the test.
    for (int x = rect.left(); x < rect.right() && keyStart < 0; ++x) {
        if (delegate().partAt(*row, rect, QPoint(x, rect.center().y()), font) == JsonTreeDelegate::Part::key)
            keyStart = x;
    }
    ASSERT_GE(keyStart, 0);
    // The key must still be hit 390 pixels in, so the search for the value can start at 400. The
    // value gets the same check and must have ended by 410, which puts its width at about 400.
    EXPECT_EQ(delegate().partAt(*row, rect, QPoint(keyStart + 390, rect.center().y()), font),
              JsonTreeDelegate::Part::key);
    int valueStart = -1;
    for (int x = keyStart + 400; x < rect.right() && valueStart < 0; ++x) {
        if (delegate().partAt(*row, rect, QPoint(x, rect.center().y()), font) == JsonTreeDelegate::Part::value)
            valueStart = x;
    }
    ASSERT_GE(valueStart, 0);
    EXPECT_EQ(delegate().partAt(*row, rect, QPoint(valueStart + 390, rect.center().y()), font),
              JsonTreeDelegate::Part::value);
    EXPECT_NE(delegate().partAt(*row, rect, QPoint(valueStart + 410, rect.center().y()), font),
              JsonTreeDelegate::Part::value);
}

TEST_F(JsonEditorViewTest, EveryChoosableRowMenuEntryHasItsIcon) {
    // One key for each kind of row: an array, an object and a plain value.
    for (const char* key : {"outbounds", "tls", "server"}) {
        SCOPED_TRACE(key);
        const auto row = rowNamed(QString::fromLatin1(key));
        ASSERT_TRUE(row);
        editor->openRowMenu(*editor->model().rowOf(row->path), editor->mapToGlobal(QPoint(20, 20)));
        auto* menu = editor->findChild<QMenu*>(QStringLiteral("jsonRowMenu"));
        ASSERT_NE(menu, nullptr);
        int choosable = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // Works in both directions: an entry that can be chosen needs an icon, and a disabled
            // one must have none.
            EXPECT_EQ(action->icon().isNull(), !action->isEnabled()) << action->text().toStdString();
            choosable += action->isEnabled() ? 1 : 0;
        }
        // Keeps a menu with nothing to choose from passing the loop above unnoticed.
        EXPECT_GT(choosable, 0);
        // Removed at once, so that findChild in the next round cannot return this menu again.
        delete menu;
    }
}

// At a phone's width the search and the buttons move under the title instead of widening the page or being cut off.
TEST_F(JsonEditorViewTest, ANarrowEditorShowsEveryHeaderControlOnASecondRow) {
    for (const int width : {1200, 360}) {
        editor->resize(width, 700);
        QApplication::processEvents();
        // A minimum width above 360 would keep the editor wider than asked, and the checks below
        // would then measure the wrong size.
        EXPECT_EQ(editor->width(), width);
        for (const char* name : {"jsonEditorViewButton", "jsonSearchField", "jsonSearchNext", "jsonSearchPrevious",
                                 "jsonExpandAll", "jsonCollapseAll", "jsonCopy"}) {
            const auto* control = editor->findChild<QWidget*>(QLatin1String(name));
            // The controls may sit inside nested containers, so their areas are mapped to the
            // editor before being compared with its bounds.
            const QRect area(control->mapTo(editor.get(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(editor->rect().contains(area)) << name << ' ' << width;
        }
        const QWidget* view = editor->viewButton();
        const int viewBottom = view->mapTo(editor.get(), QPoint(0, view->height())).y();
        const int copyTop = editor->findChild<QWidget*>(QStringLiteral("jsonCopy"))->mapTo(editor.get(), QPoint()).y();
        // Checks both layouts: at 360 the copy button must start at or below the view button's
        // bottom edge, and at 1200 it must not.
        EXPECT_EQ(copyTop >= viewBottom, width == 360) << width;
    }
}

// In Arabic and Persian the header reads from the right, its view's name before the arrow, while the value reads
// left to right as in every language.
TEST_F(JsonEditorViewTest, TheHeaderFollowsThePagesDirectionAndTheValueReadsLeftToRight) {
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    const auto leftOf = [this](const char* name) {
        const auto* control = editor->findChild<QWidget*>(QLatin1String(name));
        return control->mapTo(editor.get(), QPoint(0, 0)).x();
    };
    // Right to left comes first, so the second round also proves that a mirrored header turns
    // back.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction);
        QApplication::setLayoutDirection(direction);
        QApplication::processEvents();
        const bool rightToLeft = direction == Qt::RightToLeft;
        EXPECT_EQ(leftOf("jsonEditorViewButton") > leftOf("jsonCopy"), rightToLeft) << "the view's menu at the start";
        // The button runs against the page's direction on purpose, which puts the arrow on the far
        // side of the name; the tree below keeps left to right in both rounds.
        EXPECT_NE(editor->viewButton()->layoutDirection(), direction) << "its arrow after its name";
        EXPECT_EQ(editor->tree()->layoutDirection(), Qt::LeftToRight);
    }
}

} // namespace
} // namespace zelno::test
