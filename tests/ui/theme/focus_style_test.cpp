/*
 * Renders themed controls with and without keyboard focus and compares single pixels of the
 * pictures. Each parameterised case supplies a factory for one kind of button; the fixture places
 * that button in a window carrying the dark theme's palette and stylesheet, and shot() switches
 * its focus state and returns the picture. The ring is read on the control's border and the fill a
 * few pixels below its top edge. A separate test does the same for a scroll area on the home page,
 * under the light and the dark theme.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_highlight.h"

#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

struct FocusCase {
    const char* name;
    // Builds the button as a child of the given widget, which then owns and deletes it.
    std::function<QAbstractButton*(QWidget*)> make;
    // The middle keeps the fill it has without the focus: a focused primary button must not look disabled.
    bool filled;
};

QAbstractButton* filledButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Start"), parent);
    // Set before the button is first polished, so that a stylesheet rule selecting on the property
    // can match from the start.
    button->setProperty("variant", QStringLiteral("filled"));
    return button;
}

QAbstractButton* textButton(QWidget* parent) {
    return new QPushButton(QStringLiteral("Cancel"), parent);
}

QAbstractButton* toolButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    // An auto-raised tool button stays flat until it is hovered or pressed, so at rest it has no
    // raised panel of its own.
    button->setAutoRaise(true);
    button->setText(QStringLiteral("+"));
    return button;
}

QAbstractButton* destination(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setProperty("role", QStringLiteral("destination"));
    button->setText(QStringLiteral("Home"));
    button->setCheckable(true);
    return button;
}

// Each kind of control under the dark theme's stylesheet, focused from the keyboard.
class FocusStyleTest : public testing::TestWithParam<FocusCase> {
protected:
    // The theme goes on the window before the control exists, so the control inherits it on
    // creation. A window that never becomes active fails the assertion here, and the test body is
    // then skipped: without an active window the control could not hold focus.
    void SetUp() override {
        spec = AppTheme(AppThemeMode::dark, QStringLiteral("Emoji")).darkTheme();
        window.setPalette(AppTheme::palette(spec));
        window.setStyleSheet(AppTheme::styleSheet(spec));
        auto* layout = new QVBoxLayout(&window);
        control = GetParam().make(&window);
        control->setMinimumSize(120, 48);
        layout->addWidget(control);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Puts the control in one focus state and returns it as drawn. The highlight property is set
    // by hand next to the real focus, so both agree in the picture.
    QImage shot(bool keyboardFocus) {
        control->setProperty(FocusHighlight::property, keyboardFocus);
        if (keyboardFocus)
            control->setFocus(Qt::TabFocusReason);
        else
            control->clearFocus();
        // Qt does not re-evaluate property selectors when a dynamic property changes. Without this
        // unpolish and polish the picture could show the previous state's style.
        control->style()->unpolish(control);
        control->style()->polish(control);
        control->repaint();
        return control->grab().toImage();
    }

    ThemeSpec spec;
    QWidget window;
    // Null until SetUp() has run; owned by the window.
    QAbstractButton* control = nullptr;
};

TEST_P(FocusStyleTest, ShowsTheThemesRingAroundAnUnchangedControl) {
    const QImage plain = shot(false);
    const QImage focused = shot(true);
    // Three pixels below the top edge: inside the ring, yet above the text, which is centred in a
    // control at least 48 pixels high.
    const QPoint middle(focused.width() / 2, 3);
    const QPoint edge(1, focused.height() / 2);

    EXPECT_EQ(QColor(focused.pixel(edge)), spec.onSurface) << "the ring";
    EXPECT_NE(QColor(plain.pixel(edge)), spec.onSurface) << "no ring without the keyboard's focus";
    if (GetParam().filled)
        EXPECT_EQ(QColor(focused.pixel(middle)), spec.primary);
    EXPECT_EQ(focused.pixel(middle), plain.pixel(middle)) << "the focus changes no fill or text colour";
}

// The names become suffixes of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Controls, FocusStyleTest,
                         testing::Values(FocusCase{"FilledButton", filledButton, true},
                                         FocusCase{"TextButton", textButton, false},
                                         FocusCase{"ToolButton", toolButton, false},
                                         FocusCase{"NavigationDestination", destination, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The home page is dark in every theme: its scroll area, a stop for the arrows, rings in the light-on-dark colour,
// where the light theme's own ring was near-black on the night sky.
TEST(HomeFocusStyleTest, TheHomePagesScrollAreaRingsLightOnDarkInEveryTheme) {
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        const ThemeSpec spec = AppTheme(mode, QStringLiteral("Emoji")).active(mode == AppThemeMode::dark);
        QWidget window;
        window.setStyleSheet(AppTheme::styleSheet(spec));
        auto* page = new QWidget(&window);
        // Stylesheet rules can select the page by this object name, so it has to match the name
        // used there.
        page->setObjectName(QStringLiteral("homePage"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        auto* pageLayout = new QVBoxLayout(page);
        auto* scroll = new QScrollArea(page);
        scroll->setMinimumSize(200, 120);
        pageLayout->addWidget(scroll);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        scroll->setProperty(FocusHighlight::property, true);
        scroll->setFocus(Qt::TabFocusReason);
        scroll->style()->unpolish(scroll);
        scroll->style()->polish(scroll);
        const QImage focused = scroll->grab().toImage();
        // Column 0 is the outermost column of the scroll area's frame; the buttons above are
        // sampled one pixel further in.
        EXPECT_EQ(QColor(focused.pixel(0, focused.height() / 2)), FixedColours::focusRingOnDark)
            << (mode == AppThemeMode::dark ? "dark" : "light");
    }
}

} // namespace
} // namespace zelno::test
