/*
 * Fills in the complete colour set for a light or a dark theme. Light has one fixed set; dark and
 * black share the other and differ only in the page and app bar. Some fields are copied from ones
 * set earlier, so the order of the assignments matters there.
 */
#include "ui/theme/theme_spec.h"

namespace zelno {

namespace {

// This overload of fromRgb ignores the alpha byte, so 0x00C853 is opaque although its top byte is
// zero.
QColor rgb(QRgb value) {
    return QColor::fromRgb(value);
}

QColor withOpacity(QRgb value, double opacity) {
    QColor colour = QColor::fromRgb(value);
    // Alpha has to be set apart, as fromRgb drops it. The opacity runs from 0 to 1.
    colour.setAlphaF(opacity);
    return colour;
}

} // namespace

ThemeSpec ThemeSpec::light(const QString& fontFamily) {
    // The light scheme of the green seed, with primary and secondary pinned. What is drawn on them is black: white
    // on the bright green or orange reads at little more than 2:1.
    ThemeSpec spec;
    spec.isDark = false;
    spec.fontFamily = fontFamily;
    spec.primary = rgb(0x00C853);
    spec.onPrimary = rgb(0x000000);
    spec.secondary = rgb(0xFF9800);
    spec.onSecondary = rgb(0x000000);
    spec.surface = rgb(0xF6FBF3);
    spec.onSurface = rgb(0x181D18);
    spec.onSurfaceVariant = rgb(0x414941);
    spec.outline = rgb(0x717970);
    spec.surfaceContainerHighest = rgb(0xDFE4DC);
    spec.pageBackground = rgb(0xF6FBF3);
    spec.appBarBackground = rgb(0xF6FBF3);
    spec.canvas = rgb(0xF6FBF3);
    spec.card = rgb(0xEAEFE7);
    spec.icon = rgb(0x414941);
    // A darker green than primary: on the page background it reads at about 6:1, where 0x00C853
    // gives about 2:1.
    spec.primaryIcon = rgb(0x006E2C);
    spec.divider = rgb(0xC0C9BF);
    spec.hint = rgb(0x414941);
    spec.navigationBackground = rgb(0xEAEFE7);
    spec.navigationIndicator = rgb(0xCFE9D2);
    spec.navigationSelected = rgb(0x00210C);
    spec.navigationUnselected = rgb(0x414941);
    spec.switchThumbOn = rgb(0xFFFFFF);
    spec.switchThumbOff = rgb(0x717970);
    spec.switchTrackOn = rgb(0x00C853);
    spec.switchTrackOff = rgb(0xDFE4DC);
    spec.secondaryText = rgb(0x414941);
    spec.barrier = withOpacity(0x000000, 0.54);
    spec.primaryText = rgb(0x006E2C);
    spec.error = rgb(0xBA1A1A);
    // Copied, so onSurface must be set before this line.
    spec.focusRing = spec.onSurface;
    // The onSurface colour at half opacity, written out as a number: a change to onSurface has to
    // be repeated here.
    spec.switchThumbDisabled = withOpacity(0x181D18, 0.5);
    return spec;
}

ThemeSpec ThemeSpec::dark(AppThemeMode mode, const QString& fontFamily) {
    // Only black gets the black page; every other mode passed in, system included, gets the dark
    // grey one.
    const QColor page = mode == AppThemeMode::black ? rgb(0x000000) : rgb(0x1C1C1C);
    ThemeSpec spec;
    spec.isDark = true;
    spec.fontFamily = fontFamily;
    spec.primary = rgb(0x00C853);
    spec.onPrimary = rgb(0x000000);
    spec.secondary = rgb(0xFF9800);
    spec.onSecondary = rgb(0x000000);
    spec.surface = rgb(0x2C2C2C);
    spec.onSurface = rgb(0xFFFFFF);
    spec.onSurfaceVariant = rgb(0xB3B3B3);
    spec.outline = rgb(0x383838);
    spec.surfaceContainerHighest = rgb(0x242424);
    spec.pageBackground = page;
    spec.appBarBackground = page;
    // Canvas and card do not follow `page`, so in black mode they stay grey and stand out from it.
    spec.canvas = rgb(0x1C1C1C);
    spec.card = rgb(0x2C2C2C);
    spec.icon = rgb(0xB3B3B3);
    spec.primaryIcon = rgb(0x00C853);
    spec.divider = rgb(0x383838);
    spec.hint = rgb(0xB3B3B3);
    spec.navigationBackground = rgb(0x2C2C2C);
    // Translucent, so the result depends on what lies below: over 0x2C2C2C it comes to about (35,
    // 75, 52).
    spec.navigationIndicator = withOpacity(0x00C853, 0.2);
    spec.navigationSelected = rgb(0x00C853);
    spec.navigationUnselected = rgb(0xB3B3B3);
    spec.switchThumbOn = rgb(0x00C853);
    spec.switchThumbOff = rgb(0xB3B3B3);
    spec.switchTrackOn = withOpacity(0x00C853, 0.4);
    spec.switchTrackOff = rgb(0x383838);
    spec.secondaryText = rgb(0xB3B3B3);
    spec.barrier = withOpacity(0x000000, 0.54);
    spec.primaryText = rgb(0x00C853);
    // Lighter than the red of the light theme, which would read at only about 2:1 on the card
    // colour; this one gives about 5:1.
    spec.error = rgb(0xFF6E66);
    spec.focusRing = spec.onSurface;
    spec.switchThumbDisabled = withOpacity(0xFFFFFF, 0.5);
    return spec;
}

} // namespace zelno
