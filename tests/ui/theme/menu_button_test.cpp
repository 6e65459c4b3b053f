#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"

#include <QImage>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

struct MenuButtonCase {
    const char* name;
    AppThemeMode mode;
    Qt::LayoutDirection direction;
};

class MenuButtonTest : public testing::TestWithParam<MenuButtonCase> {};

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
    withMenu.setMenu(&menu);
    withMenu.setPopupMode(QToolButton::InstantPopup);
    EXPECT_EQ(drawn(withMenu, spec, GetParam().direction), drawn(plain, spec, GetParam().direction));
}

INSTANTIATE_TEST_SUITE_P(Themes, MenuButtonTest,
                         testing::Values(MenuButtonCase{"darkTrailingArrow", AppThemeMode::dark, Qt::RightToLeft},
                                         MenuButtonCase{"lightLeadingArrow", AppThemeMode::light, Qt::LeftToRight}),
                         [](const testing::TestParamInfo<MenuButtonCase>& info) { return info.param.name; });

} // namespace
} // namespace zelno::test
