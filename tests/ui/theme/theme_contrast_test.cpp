/*
 * Measures the contrast of the theme's colour pairs in the light, dark and black themes. A table
 * holds each pair as two functions from a theme to a colour plus the least ratio allowed; one
 * parameterised test walks the whole table for each theme, first making translucent colours opaque
 * on what lies beneath them. Further tests pin the measuring function to known ratios and check
 * that readableOn() alters a colour only when its contrast is too low.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/contrast.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// A colour the theme draws on another, and the contrast it needs: text 4.5:1, large text, icons and the focus ring
// 3:1. A translucent colour is measured as drawn on its ground.
struct ContrastPair {
    // Appears only in failure messages, so it names the pair and need not follow the rules for
    // test names.
    const char* name;
    // A function and not a colour, because one table serves all themes and the colour is known
    // only once a theme is chosen.
    std::function<QColor(const ThemeSpec&)> foreground;
    std::function<QColor(const ThemeSpec&)> background;
    // The ratio itself may pass; only a lower one fails.
    double minimum;
};

struct ContrastTheme {
    const char* name;
    AppThemeMode mode;
};

// The background a translucent face is drawn on.
QColor composedOnPage(const ThemeSpec& spec, const QColor& face) {
    return composited(face, spec.pageBackground);
}

// Makes a function that reads one field of whichever theme it is given. The macros serve the table
// below and are undefined right after it.
#define TOKEN(field) [](const ThemeSpec& spec) { return spec.field; }
// For colours that are the same in every theme. The expression is evaluated when the function is
// called, during the test, so the table does not depend on the order in which global objects are
// initialised.
#define FIXED(colour) [](const ThemeSpec&) { return colour; }

// A new pair needs only a new row. The background is given as the theme defines it, even if
// translucent, since the test lays it on the page; a ground other than the page has to be composed
// within the row.
const std::vector<ContrastPair> contrastPairs{
    {"TextOnPage", TOKEN(onSurface), TOKEN(pageBackground), textContrast},
    {"TextOnSurface", TOKEN(onSurface), TOKEN(surface), textContrast},
    {"TextOnCard", TOKEN(onSurface), TOKEN(card), textContrast},
    {"TextOnTonalButton", TOKEN(onSurface), TOKEN(surfaceContainerHighest), textContrast},
    {"VariantTextOnSurface", TOKEN(onSurfaceVariant), TOKEN(surface), textContrast},
    {"VariantTextOnCard", TOKEN(onSurfaceVariant), TOKEN(card), textContrast},
    {"SecondaryTextOnPage", TOKEN(secondaryText), TOKEN(pageBackground), textContrast},
    {"SecondaryTextOnCard", TOKEN(secondaryText), TOKEN(card), textContrast},
    {"HintOnSurface", TOKEN(hint), TOKEN(surface), textContrast},
    {"TextOnPrimary", TOKEN(onPrimary), TOKEN(primary), textContrast},
    {"TextOnSecondary", TOKEN(onSecondary), TOKEN(secondary), textContrast},
    {"PrimaryTextOnPage", TOKEN(primaryText), TOKEN(pageBackground), textContrast},
    {"PrimaryTextOnSurface", TOKEN(primaryText), TOKEN(surface), textContrast},
    {"PrimaryTextOnCard", TOKEN(primaryText), TOKEN(card), textContrast},
    {"ErrorOnPage", TOKEN(error), TOKEN(pageBackground), textContrast},
    {"ErrorOnSurface", TOKEN(error), TOKEN(surface), textContrast},
    {"SelectedDestination", TOKEN(navigationSelected),
     [](const ThemeSpec& spec) { return composedOnPage(spec, spec.navigationIndicator); }, textContrast},
    {"DestinationOnRail", TOKEN(navigationUnselected), TOKEN(pageBackground), textContrast},
    {"DestinationOnBottomBar", TOKEN(navigationUnselected), TOKEN(navigationBackground), textContrast},
    {"IconOnPage", TOKEN(icon), TOKEN(pageBackground), largeContrast},
    {"IconOnCard", TOKEN(icon), TOKEN(card), largeContrast},
    {"PrimaryIconOnPage", TOKEN(primaryIcon), TOKEN(pageBackground), largeContrast},
    {"PrimaryIconOnCard", TOKEN(primaryIcon), TOKEN(card), largeContrast},
    {"FocusRingOnPage", TOKEN(focusRing), TOKEN(pageBackground), largeContrast},
    {"FocusRingOnSurface", TOKEN(focusRing), TOKEN(surface), largeContrast},
    {"FocusRingOnCard", TOKEN(focusRing), TOKEN(card), largeContrast},
    {"SwitchThumbOffItsTrack", TOKEN(switchThumbOff), TOKEN(switchTrackOff), largeContrast},
    {"DisabledSwitchThumbOffItsTrack",
     [](const ThemeSpec& spec) { return composited(spec.switchThumbDisabled, spec.switchTrackOff); },
     TOKEN(switchTrackOff), largeContrast},
    {"FocusRingOnTheHomePage", FIXED(FixedColours::focusRingOnDark), FIXED(FixedColours::homeSkyBottom), largeContrast},
    {"TextOnTheHomePage", FIXED(FixedColours::onHome), FIXED(FixedColours::homeSkyMiddle), textContrast},
    {"ErrorOnTheHomePage", FIXED(FixedColours::error), FIXED(FixedColours::homeSkyBottom), textContrast},
    {"TextOnAToast", FIXED(QColor(Qt::white)), FIXED(FixedColours::toastInfo), textContrast},
    // The subscription card is dark in every theme, in the light rail too.
    {"SubscriptionGreyOnItsCard", FIXED(FixedColours::subscriptionGrey), FIXED(FixedColours::subscriptionFace),
     textContrast},
    {"SubscriptionActiveOnItsCard", FIXED(FixedColours::subscriptionGreen), FIXED(FixedColours::subscriptionFace),
     textContrast},
    {"SubscriptionExpiringOnItsCard", FIXED(FixedColours::subscriptionOrange),
     FIXED(FixedColours::subscriptionExpiringFace), textContrast},
    {"SubscriptionPerpetualOnItsCard", FIXED(FixedColours::subscriptionGold),
     FIXED(FixedColours::subscriptionPerpetualFace), textContrast},
    {"SubscriptionMessengerButton", FIXED(FixedColours::subscriptionLightBlue), FIXED(FixedColours::subscriptionFace),
     textContrast},
    {"SubscriptionShopButton", FIXED(FixedColours::subscriptionOnLight), FIXED(FixedColours::subscriptionOrange),
     textContrast},
    {"SubscriptionRenewButton", FIXED(FixedColours::subscriptionOnLight), FIXED(FixedColours::subscriptionGreen),
     textContrast},
    {"SubscriptionUrgentRenewButton", FIXED(FixedColours::subscriptionOnUrgent),
     FIXED(FixedColours::subscriptionOrange), textContrast},
    {"SubscriptionFocusRing", FIXED(FixedColours::focusRingOnDark), FIXED(FixedColours::subscriptionFace),
     largeContrast},
};

#undef TOKEN
#undef FIXED

class ThemeContrastTest : public testing::TestWithParam<ContrastTheme> {};

// One test covers all pairs of a theme. The expectation is not fatal, so a single run reports
// every pair that falls short.
TEST_P(ThemeContrastTest, EveryPairReadsAtItsContrast) {
    const ThemeSpec spec =
        AppTheme(GetParam().mode, QStringLiteral("Emoji")).active(GetParam().mode != AppThemeMode::light);
    for (const ContrastPair& contrastPair : contrastPairs) {
        // The order matters: the background is made opaque on the page first, and the foreground
        // is then laid on that result. A ratio taken from a translucent colour directly would
        // describe a colour that is never on the screen.
        const QColor background = composited(contrastPair.background(spec), spec.pageBackground);
        const QColor foreground = composited(contrastPair.foreground(spec), background);
        EXPECT_GE(contrastRatio(foreground, background), contrastPair.minimum)
            << contrastPair.name << ": " << foreground.name().toStdString() << " on "
            << background.name().toStdString();
    }
}

// These names, unlike those of the pairs, become part of the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(Themes, ThemeContrastTest,
                         testing::Values(ContrastTheme{"Light", AppThemeMode::light},
                                         ContrastTheme{"Dark", AppThemeMode::dark},
                                         ContrastTheme{"Black", AppThemeMode::black}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RatioCase {
    QColor a;
    QColor b;
    double ratio;
};

TEST(ContrastRatio, MeasuresAsTheGuidelinesDo) {
    // Black on white is (1 + 0.05) / (0 + 0.05) = 21, the largest ratio there is, and a colour on
    // itself gives 1, the smallest. The grey has a luminance of about 0.184, so 1.05 / 0.234 gives
    // 4.48, just short of the 4.5 that text needs.
    for (const RatioCase& known : {RatioCase{Qt::black, Qt::white, 21.0}, RatioCase{Qt::white, Qt::white, 1.0},
                                   RatioCase{QColor(0x77, 0x77, 0x77), Qt::white, 4.48}}) {
        EXPECT_NEAR(contrastRatio(known.a, known.b), known.ratio, 0.01);
        // Swapping the colours must not change the ratio: the lighter one is the numerator
        // whichever comes first.
        EXPECT_NEAR(contrastRatio(known.b, known.a), known.ratio, 0.01);
    }
}

TEST(ContrastRatio, AReadableColourKeepsItsHueAndReadsOnItsGround) {
    // On the near-white ground this orange reaches only about 2:1, so it has to be changed there;
    // on the dark list it has about 6.5:1 and may stay.
    const QColor warn(0xFF, 0x98, 0x00);
    const QColor nearWhite(0xF6, 0xFB, 0xF3);
    const QColor darkList(0x2C, 0x2C, 0x2C);
    const QColor onLight = readableOn(warn, nearWhite, textContrast);
    EXPECT_GE(contrastRatio(onLight, nearWhite), textContrast);
    // hueF() runs from 0 to 1 around the colour wheel, so 0.02 allows a shift of about 7 degrees:
    // the colour may grow darker but must still look orange.
    EXPECT_NEAR(onLight.hueF(), warn.hueF(), 0.02);
    // Already readable: left as it is.
    EXPECT_EQ(readableOn(warn, darkList, textContrast), warn);
}

} // namespace
} // namespace zelno::test
