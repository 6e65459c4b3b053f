/*
 * Checks how tool buttons with a menu are painted. The first suite draws a button with a menu and
 * one without under identical settings and expects identical pictures. The second builds a header
 * as in the running application, with the theme applied to the whole application, and measures the
 * contrast of the button's ground in each combination of focused and open. Both suites take a
 * theme mode and a layout direction from the same case type.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/contrast.h"
#include "ui/theme/focus_highlight.h"
#include "ui/theme/icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <tuple>

namespace zelno::test {
namespace {

struct MenuButtonCase {
    const char* name;
    AppThemeMode mode;
    // Decides the side of the arrow, which is the button's icon: it leads the text from left to
    // right and trails it from right to left.
    Qt::LayoutDirection direction;
};

class MenuButtonTest : public testing::TestWithParam<MenuButtonCase> {};

// Applies everything that affects the picture to the button it is given, so two buttons passed
// through it differ only in what the caller set before. The fixed size keeps the pictures equal in
// size even if a menu would change the size hint.
QImage drawn(QToolButton& button, const ThemeSpec& spec, Qt::LayoutDirection direction) {
    button.setPalette(AppTheme::palette(spec));
    button.setStyleSheet(AppTheme::styleSheet(spec));
    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button.setLayoutDirection(direction);
    button.setAutoRaise(true);
    button.setIconSize(QSize(18, 18));
    button.setIcon(Icons::icon(Icon::arrowDropDown, spec.onSurface));
    button.setText(QStringLiteral("Tree"));
    button.setFixedSize(80, 32);
    return button.grab().toImage();
}

// The toolkit's own small arrow was drawn in a corner, under the first letter of a text set beside a trailing arrow.
TEST_P(MenuButtonTest, AButtonWithAMenuDrawsAsOneWithout) {
    const ThemeSpec spec = AppTheme(GetParam().mode, QStringLiteral("Emoji")).active(true);
    QToolButton plain;
    QToolButton withMenu;
    QMenu menu;
    menu.addAction(QStringLiteral("Text"));
    // The button does not take ownership of the menu, which is why the menu can live on the stack.
    withMenu.setMenu(&menu);
    withMenu.setPopupMode(QToolButton::InstantPopup);
    // QImage compares size and pixels, so any extra mark drawn for the menu, even one pixel, fails
    // the test.
    EXPECT_EQ(drawn(withMenu, spec, GetParam().direction), drawn(plain, spec, GetParam().direction));
}

INSTANTIATE_TEST_SUITE_P(Themes, MenuButtonTest,
                         testing::Values(MenuButtonCase{"darkTrailingArrow", AppThemeMode::dark, Qt::RightToLeft},
                                         MenuButtonCase{"lightLeadingArrow", AppThemeMode::light, Qt::LeftToRight}),
                         [](const testing::TestParamInfo<MenuButtonCase>& info) { return info.param.name; });

// The JSON editor's view box stands on the header's accent: focused from the keyboard or open, the toolkit drew it on
// the window's own ground, the accent's dark text on a dark box.
class HeaderMenuButtonTest : public testing::TestWithParam<MenuButtonCase> {};

TEST_P(HeaderMenuButtonTest, FocusedOrOpenItKeepsTheHeadersGroundUnderItsText) {
    const ThemeSpec spec = AppTheme(GetParam().mode, QStringLiteral("Emoji")).active(true);
    // As the app runs: the theme's palette and stylesheet over every widget.
    AppTheme::apply(*qApp, spec);
    // The theme was set on the application object, which outlives this test. The guard resets it
    // even when the assertion below returns early, and since it is declared before the window, it
    // runs after the widgets are gone.
    const auto restore = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    QWidget window;
    auto* header = new QWidget(&window);
    header->setProperty("role", QStringLiteral("jsonEditorHeader"));
    // Has the style paint the header's background from the stylesheet, which is the ground the
    // button must keep.
    header->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* button = new QToolButton(header);
    QMenu menu;
    menu.addAction(QStringLiteral("Text"));
    button->setMenu(&menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(GetParam().direction);
    button->setIconSize(QSize(18, 18));
    button->setIcon(Icons::icon(Icon::arrowDropDown, spec.onPrimary));
    button->setText(QStringLiteral("tree"));
    layout->addWidget(button);
    // The header is in no layout of the window, so both are sized by hand.
    header->resize(120, 48);
    window.resize(120, 48);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Sets both states on each call, so no state is left over from the shot before.
    const auto shot = [header, button](bool focused, bool open) {
        button->setProperty(FocusHighlight::property, focused);
        if (focused)
            button->setFocus(Qt::TabFocusReason);
        else
            button->clearFocus();
        // Gives the button its pressed look without opening the menu, which would otherwise be a
        // popup holding the input.
        button->setDown(open);
        button->style()->unpolish(button);
        button->style()->polish(button);
        // Grabs the header, cut to the button's rectangle, and not the button alone: where the
        // button is transparent, the header's ground behind it has to be in the picture.
        return header->grab(button->geometry()).toImage();
    };
    for (const auto& [name, focused, open] : {std::tuple{"plain", false, false}, std::tuple{"focused", true, false},
                                              std::tuple{"open", false, true}, std::tuple{"focusedOpen", true, true}}) {
        const QImage image = shot(focused, open);
        // Near the top edge, above the line of text, so the pixel is ground and not a letter.
        const QColor ground = image.pixelColor(image.width() / 2, 3);
        EXPECT_GE(contrastRatio(ground, spec.onPrimary), textContrast) << name << ' ' << ground.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, HeaderMenuButtonTest,
                         testing::Values(MenuButtonCase{"dark", AppThemeMode::dark, Qt::RightToLeft},
                                         MenuButtonCase{"light", AppThemeMode::light, Qt::RightToLeft}),
                         [](const testing::TestParamInfo<MenuButtonCase>& info) { return info.param.name; });

} // namespace
} // namespace zelno::test
