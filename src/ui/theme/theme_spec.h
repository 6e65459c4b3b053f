#pragma once

#include "ui/theme/app_theme_mode.h"

#include <QColor>
#include <QString>

namespace zelno {

// One complete theme as data: the colours every widget takes, rendered into a palette and one stylesheet.
struct ThemeSpec {
    bool isDark = false;
    QString fontFamily;

    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor surfaceContainerHighest;
    // The page (scaffold) background and the app bar's.
    QColor pageBackground;
    QColor appBarBackground;
    QColor canvas;
    QColor card;
    QColor icon;
    QColor primaryIcon;
    QColor divider;
    QColor hint;
    QColor navigationBackground;
    QColor navigationIndicator;
    QColor navigationSelected;
    QColor navigationUnselected;
    QColor switchThumbOn;
    QColor switchThumbOff;
    QColor switchTrackOn;
    QColor switchTrackOff;
    // Body small and label medium and small.
    QColor secondaryText;
    QColor barrier;

    static ThemeSpec light(const QString& fontFamily);
    static ThemeSpec dark(AppThemeMode mode, const QString& fontFamily);

    bool operator==(const ThemeSpec&) const = default;
};

// The two colours of the connect button: orange, then green.
struct ConnectionButtonTheme {
    QColor idle{0xFF, 0x98, 0x00};
    QColor connected{0x00, 0xC8, 0x53};

    // Each colour moved from this one towards `other`'s by `t`.
    ConnectionButtonTheme lerp(const ConnectionButtonTheme& other, double t) const;
    bool operator==(const ConnectionButtonTheme&) const = default;
};

} // namespace zelno
