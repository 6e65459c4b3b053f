/*
 * Sends key presses to a small window and checks which ones open the add-profile sheet and which
 * are left to the focused widget. The fixture swaps the clipboard provider for the desktop one, so
 * text a test puts on QClipboard is what the shortcuts read, and the requested sheets are read
 * back from the dialog host as text. The window has to be active and the target focused before a
 * key is sent, because the outcome depends on where the focus is.
 */
#include "fakes/shell_fixture.h"
#include "features/common/data/dialog_host.h"
#include "features/shortcut/view/shortcut_wrapper.h"
#include "platform/desktop_clipboard.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::waitUntil;

// A window's content with a button and a text field under the shortcuts, over the desktop's clipboard.
class ShortcutWrapperTest : public test::ShellFixture {
protected:
    void SetUp() override {
        test::ShellFixture::SetUp();
        open({clipboardPortProvider.overrideWithValue(
            std::shared_ptr<ClipboardPort>(std::make_shared<DesktopClipboard>()))});
        auto* layout = new QVBoxLayout(&content);
        button = new QPushButton(QStringLiteral("Button"), &content);
        field = new QLineEdit(&content);
        layout->addWidget(button);
        layout->addWidget(field);
        new ShortcutWrapper(&content, *container);
        content.show();
        QApplication::setActiveWindow(&content);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no key is sent to a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&content));
    }
    QStringList sheets() const {
        QStringList shown;
        for (const SheetRequest& request : dialogHost->sheets)
            shown << test::describeSheet(request);
        return shown;
    }

    QWidget content;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
};

struct PasteCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool inField;
    // Null clears the clipboard. The sheet is still expected then, described as "addProfile " with
    // nothing after the space.
    const char* clipboard;
    // False detaches the dialog host before the key press, so no sheet is expected even with a
    // link on the clipboard.
    bool mounted;
    QStringList sheets;
    const char* fieldText;
};

class PasteTest : public ShortcutWrapperTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, PastingOutsideATextFieldOpensTheAddProfileSheetWithoutAQuestion) {
    const PasteCase& c = GetParam();
    if (c.clipboard)
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    else
        QGuiApplication::clipboard()->clear();
    if (!c.mounted)
        container->read(rootNavKeyProvider)->detach(dialogHost.get());
    // The two pointer types have no common type of their own, so one side is cast and the other
    // converts to QWidget*.
    QWidget* target = c.inField ? static_cast<QWidget*>(field) : button;
    target->setFocus();
    QTest::keyClick(target, Qt::Key_V, c.modifiers);
    // With no sheet expected there is no condition to wait for, so the predicate stays false and
    // the full 200 ms pass, giving an unwanted sheet time to appear.
    if (c.sheets.isEmpty())
        waitUntil([] { return false; }, std::chrono::milliseconds(200));
    else
        waitUntil([&] { return sheets() == c.sheets; });
    EXPECT_EQ(sheets(), c.sheets);
    EXPECT_TRUE(dialogHost->dialogs.empty()) << "no confirmation for a pasted link";
    EXPECT_EQ(field->text(), QString::fromUtf8(c.fieldText));
}

const QStringList linkSheet{QStringLiteral("addProfile https://example.com/sub?token=1")};
constexpr const char* link = "https://example.com/sub?token=1";

INSTANTIATE_TEST_SUITE_P(
    Keys, PasteTest,
    testing::Values(PasteCase{"ctrlV", Qt::ControlModifier, false, link, true, linkSheet, ""},
                    PasteCase{"metaV", Qt::MetaModifier, false, link, true, linkSheet, ""},
                    PasteCase{"emptyClipboard", Qt::ControlModifier, false, nullptr, true, {"addProfile "}, ""},
                    PasteCase{"ctrlShiftV", Qt::ControlModifier | Qt::ShiftModifier, false, link, true, {}, ""},
                    PasteCase{"ctrlAltV", Qt::ControlModifier | Qt::AltModifier, false, link, true, {}, ""},
                    PasteCase{"theFieldPastesItself", Qt::ControlModifier, true, link, true, {}, link},
                    PasteCase{"metaVInAField", Qt::MetaModifier, true, link, true, {}, ""},
                    PasteCase{"nothingMounted", Qt::ControlModifier, false, link, false, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The toolkit's own activation, which the shortcuts must leave alone.
TEST_F(ShortcutWrapperTest, TheSelectKeyPressesTheFocusedButton) {
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Select);
    ASSERT_TRUE(waitUntil([&] { return clicks == 1; }));
    // With the focus in the field the same key must not reach the button, so the count has to stay
    // at 1 after the wait.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Select);
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace zelno
