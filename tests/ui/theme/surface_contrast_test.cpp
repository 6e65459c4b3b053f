#include "ui/theme/app_theme.h"

#include <QImage>
#include <QMenu>
#include <cmath>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// Below this a menu melts into the page around it.
constexpr double kApart = 1.1;

struct ThemeCase {
    const char* name;
    AppThemeMode mode;
    bool systemIsDark;
};

class SurfaceContrastTest : public testing::TestWithParam<ThemeCase> {
protected:
    ThemeSpec spec = AppTheme(GetParam().mode, QStringLiteral("Emoji")).active(GetParam().systemIsDark);
};

// A two-item menu in the theme, as drawn.
QImage menuShot(const ThemeSpec& spec) {
    QMenu menu;
    menu.setPalette(AppTheme::palette(spec));
    menu.setStyleSheet(AppTheme::styleSheet(spec));
    menu.addAction(QStringLiteral("Update"));
    menu.addAction(QStringLiteral("Delete"));
    return menu.grab().toImage();
}

TEST_P(SurfaceContrastTest, AMenuStandsApartFromThePage) {
    const QImage shot = menuShot(spec);
    // Inside the border, in the padding above the first item.
    const QColor face = shot.pixelColor(shot.width() / 2, 3);
    EXPECT_GE(contrast(face, spec.pageBackground), kApart) << face.name().toStdString();
}

// Menus open over cards of their own colour (a profile's menu over the profile list), and a popup has no shadow
// without a compositor: the edge must show.
constexpr double kEdgeApart = 1.5;

TEST_P(SurfaceContrastTest, AMenusEdgeStandsApartFromTheCardsItOpensOver) {
    const QImage shot = menuShot(spec);
    for (const QPoint& edge : {QPoint(shot.width() / 2, 0), QPoint(shot.width() / 2, shot.height() - 1),
                               QPoint(0, shot.height() / 2), QPoint(shot.width() - 1, shot.height() / 2)}) {
        const QColor line = shot.pixelColor(edge);
        EXPECT_GE(contrast(line, spec.card), kEdgeApart)
            << line.name().toStdString() << " at " << edge.x() << "," << edge.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, SurfaceContrastTest,
                         testing::Values(ThemeCase{"light", AppThemeMode::light, false},
                                         ThemeCase{"dark", AppThemeMode::dark, true},
                                         ThemeCase{"black", AppThemeMode::black, true}),
                         [](const testing::TestParamInfo<ThemeCase>& info) { return info.param.name; });

} // namespace
} // namespace zelno::test
