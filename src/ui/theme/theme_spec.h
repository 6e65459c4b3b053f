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
    // The accent where it is text or an icon on a surface (text buttons, links, a focused field's edge): the accent
    // itself is too light to read on a light surface.
    QColor primaryText;
    // A failure's text on a page or a dialog.
    QColor error;
    // The ring around the control that holds the keyboard focus.
    QColor focusRing;
    // A disabled switch's thumb, which must stay visible on its track.
    QColor switchThumbDisabled;

    static ThemeSpec light(const QString& fontFamily);
    static ThemeSpec dark(AppThemeMode mode, const QString& fontFamily);

    bool operator==(const ThemeSpec&) const = default;
};

// The connect button's colours, the same in every theme: its ring, glyph and glow in each state, over a dark face.
struct ConnectionButtonTheme {
    QColor connected{0x00, 0xC8, 0x53};
    QColor connecting{0xFF, 0xD5, 0x4F};
    QColor disconnected{0xB3, 0xB3, 0xB3};
    QColor faceLight{0x2A, 0x31, 0x3C};
    QColor faceDark{0x12, 0x16, 0x1D};

    bool operator==(const ConnectionButtonTheme&) const = default;
};

// The colours that stay the same whatever the theme.
struct FixedColours {
    // The accent of the app's mark, the links in focus and the update offer.
    static inline const QColor accent{0x00, 0xC8, 0x53};
    static inline const QColor accentPressed{0x00, 0xA8, 0x44};
    // A failure's text on the always-dark home page and the dark cards (a page's follows its theme).
    static inline const QColor error{0xFF, 0x54, 0x49};
    // A caution beside a field, amber on either theme.
    static inline const QColor warning{0xFF, 0xC1, 0x07};
    static inline const QColor link{0x21, 0x96, 0xF3};
    static inline const QColor focusedLink = accent;
    // Glyphs on the accent (the app's mark, the update offer's download button).
    static inline const QColor onAccent{0xFF, 0xFF, 0xFF};
    // A hosting organisation's mark on its coloured badge.
    static inline const QColor onBadge{0xFF, 0xFF, 0xFF};
    // A QR code's modules and its light ground, whatever the theme: readers expect dark on light.
    static inline const QColor qrDark{0x00, 0x00, 0x00};
    static inline const QColor qrLight{0xFF, 0xFF, 0xFF};

    // The dimming behind a dialog or a sheet, and the shadows under a profile card and the business banner.
    static inline const QColor barrier{0x00, 0x00, 0x00, 0x8A};
    static inline const QColor cardShadow{0x00, 0x00, 0x00, 0x28};
    static inline const QColor bannerShadow{0x00, 0x00, 0x00, 0x66};

    // The always-dark home page: a night sky under a shade, and the light texts and controls on it.
    static inline const QColor homeSkyTop{0x1B, 0x2A, 0x4A};
    static inline const QColor homeSkyMiddle{0x12, 0x3A, 0x4F};
    static inline const QColor homeSkyBottom{0x0B, 0x1B, 0x2B};
    static inline const QColor homeShade{0x00, 0x00, 0x00, 0x73};
    static inline const QColor onHome{0xF2, 0xF4, 0xF7};
    static inline const QColor onHomeFaint{0xFF, 0xFF, 0xFF, 0xB3};
    static inline const QColor onHomeStrong{0xFF, 0xFF, 0xFF, 0xE6};
    static inline const QColor onHomeSecondary{0xF2, 0xF4, 0xF7, 0xB3};
    static inline const QColor homeTrack{0xFF, 0xFF, 0xFF, 0x29};
    static inline const QColor homeCard{0x1C, 0x24, 0x31, 0xEB};
    static inline const QColor homeBannerFace{0x0A, 0x16, 0x28};
    static inline const QColor homeHairline{0xFF, 0xFF, 0xFF, 0x24};
    static inline const QColor homeHover{0xFF, 0xFF, 0xFF, 0x1F};
    static inline const QColor homeShineEdge{0xFF, 0xFF, 0xFF, 0x30};
    static inline const QColor homeShine{0xFF, 0xFF, 0xFF, 0x70};
    static inline const QColor homeBannerIcon{0xFF, 0xFF, 0xFF};
    static inline const QColor homeQuickSettingsIcon{0x00, 0x00, 0x00};
    // The focus ring on the home page and the other surfaces that are dark in every theme.
    static inline const QColor focusRingOnDark = onHome;

    // The subscription card: its status colours, its plain frame and face, and the faces of an expiring and of a
    // perpetual subscription.
    static inline const QColor subscriptionGold{0xFF, 0xD7, 0x00};
    static inline const QColor subscriptionOrange{0xFF, 0x98, 0x00};
    static inline const QColor subscriptionGreen = accent;
    static inline const QColor subscriptionGrey{0xB3, 0xB3, 0xB3};
    static inline const QColor subscriptionLine{0x38, 0x38, 0x38};
    static inline const QColor subscriptionLightBlue{0x29, 0xB6, 0xF6};
    static inline const QColor subscriptionFace{0x2C, 0x2C, 0x2C};
    static inline const QColor subscriptionExpiringFace{0x2A, 0x1A, 0x06};
    static inline const QColor subscriptionPerpetualFace{0x1E, 0x1A, 0x06};
    // The texts of its urgent button and of its light buttons. White on the orange reads at 2.1:1 only.
    static inline const QColor subscriptionOnUrgent{0x00, 0x00, 0x00};
    static inline const QColor subscriptionOnLight{0x00, 0x00, 0x00};

    // The update offer's face, and the toasts' faces.
    static inline const QColor updateFace{0x2C, 0x2C, 0x2C};
    static inline const QColor toastInfo{0x2C, 0x2C, 0x2C};
    static inline const QColor toastError{0xD3, 0x2F, 0x2F};

    // The tray's shield: its badge while connected and while busy, and the glyph on a light panel and on a dark one
    // or a badge.
    static inline const QColor trayConnected = accent;
    static inline const QColor trayBusy{0xFF, 0x98, 0x00};
    static inline const QColor trayGlyphOnLight{0x1C, 0x1C, 0x1C};
    static inline const QColor trayGlyphOnDark{0xFF, 0xFF, 0xFF};

    // The chain: the "Final IP" marker on a dark and on a light page, and each mode's icon after the outside service
    // it stands for.
    static QColor chainFinalIp(bool dark) { return dark ? QColor(0x99, 0xAD, 0x7A) : QColor(0x57, 0x88, 0x0D); }
    static inline const QColor chainPsiphon{0xD5, 0x20, 0x27};
    static inline const QColor chainWarp{0xF6, 0x82, 0x1F};
    static inline const QColor chainProfile{0x32, 0x82, 0xB8};

    // A proxy's delay, fast to slow, on a dark and on a light page.
    static QColor delayFast(bool dark) { return dark ? QColor(0x8B, 0xC3, 0x4A) : QColor(0x4C, 0xAF, 0x50); }
    static QColor delayMedium(bool dark) { return dark ? QColor(0xFF, 0x98, 0x00) : QColor(0xFF, 0x6E, 0x40); }
    static QColor delaySlow(bool dark) { return dark ? QColor(0xFF, 0x52, 0x52) : QColor(0xF4, 0x43, 0x36); }
};

} // namespace zelno
