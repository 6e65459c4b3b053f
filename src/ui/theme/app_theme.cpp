/*
 * Turns a theme mode and a font family into the look of the whole application. The mode picks a
 * ThemeSpec, and from that spec come a palette and a stylesheet, which apply sets on the
 * application together with the style and the font. The stylesheet is one long text with named
 * marks, filled from the spec and, for parts that look the same in every theme, from FixedColours.
 * Its image paths point into a resource that apply registers first. The palette and the sheet
 * depend on nothing but the spec passed in, so a change of theme is another call of apply with
 * another spec.
 */
#include "ui/theme/app_theme.h"

#include "ui/theme/style_sheet_text.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

// Outside any namespace, as Qt's resource initialiser requires.
static void initThemeImages() {
    // Registers the images compiled into the program under :/theme. When resources sit in a static
    // library the linker can drop their own start-up code, and this call makes sure it runs. The
    // name must match the base name of the resource collection, as the macro builds a function
    // name from it.
    Q_INIT_RESOURCE(theme_images);
}

namespace zelno {

namespace {

// Writes a colour in the form a stylesheet reads. An opaque colour becomes #rrggbb; any other
// becomes rgba with the alpha as a fraction from 0 to 1, so black at opacity 0.38 gives "rgba(0,
// 0, 0, 0.380)". The short form has no room for alpha, so a translucent colour written that way
// would turn solid.
QString css(const QColor& colour) {
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

// Gives the colour a new alpha in place of its old one; the two are not multiplied, so a colour
// already half transparent comes out at exactly `opacity`. The argument is a copy, which leaves
// the spec's own colour as it was. `opacity` runs from 0 to 1.
QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

// A stylesheet takes images from files only: one check mark for each colour drawn on the accent.
QString checkMarkFile(const QColor& onPrimary) {
    // Lightness runs from 0 to 255, so black (0) takes the black mark and white (255) the white
    // one, with the change between 127 and 128. A colour in between gets whichever of the two is
    // nearer, not its own shade.
    return onPrimary.lightness() < 128 ? QStringLiteral(":/theme/check_mark_black.svg")
                                       : QStringLiteral(":/theme/check_mark_white.svg");
}

} // namespace

// Only stores the choice. Nothing reaches the application until a spec from active or one of the
// theme methods is given to apply.
AppTheme::AppTheme(AppThemeMode mode, QString fontFamily)
    : m_mode(mode)
    , m_fontFamily(std::move(fontFamily)) {}

// Persian has a family of its own and every other locale shares one. Both names are also the keys
// under which registerFontFamilies lists substitutes, so a name changed here has to be changed
// there too, or the text loses its fallbacks.
QString AppTheme::fontFamilyFor(AppLocale locale) {
    return locale == AppLocale::fa ? QStringLiteral("Shabnam") : QStringLiteral("Emoji");
}

// Sets what Qt tries when one of the two families from fontFamilyFor is not installed or lacks a
// character. The order of each list is the order of trying. apply does not call this, so the
// program has to do it itself, before text is first shown.
void AppTheme::registerFontFamilies() {
    // A character missing from a family loads each family after it in turn until one has it. The large Chinese one
    // comes last: ahead, an arrow or an emoji on a Latin page loaded its 3 MiB for nothing.
    const QStringList common{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                             QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Color Emoji"),
                             QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("Emoji"), common);
    // No Shabnam on the system: a Persian-capable family in its place.
    QFont::insertSubstitutions(QStringLiteral("Shabnam"),
                               {QStringLiteral("Vazirmatn"), QStringLiteral("Noto Sans Arabic"),
                                QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans"),
                                QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")});
}

ThemeSpec AppTheme::lightTheme() const {
    return ThemeSpec::light(m_fontFamily);
}

// The mode goes along because dark, black and system can all end up here, and the spec needs it to
// tell them apart. ThemeSpec::dark must therefore accept system as well, which arrives whenever
// the system is dark and the user has made no choice of their own.
ThemeSpec AppTheme::darkTheme() const {
    return ThemeSpec::dark(m_mode, m_fontFamily);
}

// Picks the spec to show now. `systemIsDark` counts in system mode alone; with light, dark or
// black chosen it is ignored, so a change of the system's setting alters the result only in system
// mode.
ThemeSpec AppTheme::active(bool systemIsDark) const {
    // There is no default case, so a compiler that checks switches over enums can point out a mode
    // added later and not handled here.
    switch (m_mode) {
    case AppThemeMode::light:
        return lightTheme();
    case AppThemeMode::dark:
    case AppThemeMode::black:
        return darkTheme();
    case AppThemeMode::system:
        return systemIsDark ? darkTheme() : lightTheme();
    }
    // Reached only with a value outside the four modes, such as a number cast to the enum; it then
    // falls back to dark.
    return darkTheme();
}

// Maps the spec's colours to Qt's palette roles, for code that paints from the palette, such as
// delegates, and not from stylesheet rules. setColor without a group fills the active, inactive
// and disabled groups alike, so a window that loses the focus keeps its colours. Roles not set
// here stay as the default palette has them.
QPalette AppTheme::palette(const ThemeSpec& spec) {
    QPalette palette;
    palette.setColor(QPalette::Window, spec.pageBackground);
    palette.setColor(QPalette::WindowText, spec.onSurface);
    palette.setColor(QPalette::Base, spec.surface);
    palette.setColor(QPalette::AlternateBase, spec.surfaceContainerHighest);
    palette.setColor(QPalette::Text, spec.onSurface);
    palette.setColor(QPalette::Button, spec.surface);
    palette.setColor(QPalette::ButtonText, spec.onSurface);
    palette.setColor(QPalette::BrightText, spec.secondary);
    // The two highlight roles go together: selected text is drawn in onPrimary because its ground
    // is primary. Changing one without the other can make a selection hard to read.
    palette.setColor(QPalette::Highlight, spec.primary);
    palette.setColor(QPalette::HighlightedText, spec.onPrimary);
    palette.setColor(QPalette::Link, spec.primaryText);
    palette.setColor(QPalette::ToolTipBase, spec.surface);
    palette.setColor(QPalette::ToolTipText, spec.onSurface);
    palette.setColor(QPalette::PlaceholderText, spec.hint);
    palette.setColor(QPalette::Light, spec.surfaceContainerHighest);
    // A card's face, for the cards a delegate paints: set apart from the page in either theme.
    palette.setColor(QPalette::Midlight, spec.card);
    palette.setColor(QPalette::Mid, spec.outline);
    palette.setColor(QPalette::Dark, spec.outline);
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Has to come after the calls above, since those write the disabled group too and would undo
    // it. Just the three text roles are dimmed; grounds and buttons look the same whether enabled
    // or not. The 0.38 equals the one behind %DISABLED% in the stylesheet, so text looks alike
    // whether palette or rule colours it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faded(spec.onSurface, 0.38));
    return palette;
}

// Focus rules mostly take from the padding what the border adds, so nothing moves: a plain button
// goes from 10px 14px without border to 8px 12px plus 2px, and a line edit from 1 + 10 to 2 + 9.
// Likewise a slider handle's -8px margins around the 4px groove leave room for its 20px, and a
// 16px indicator with 2px borders is 20px wide, so a radius of 10px makes a circle. Selectors
// write a namespace's :: as --. Rules on a dynamic property, such as focusVisible, need the widget
// polished again after the property changes.
QString AppTheme::styleSheet(const ThemeSpec& spec) {
    // The home page is dark in every theme, so its rules name fixed colours. Palettes do not reach the widgets inside
    // a page while a stylesheet is set (each takes the application's), so the page's colours are rules too.
    QString sheet = QStringLiteral(R"(
* { font-family: "%FONT%"; }
QWidget#page, QWidget#shell, QWidget#rootHost, QStackedWidget#branches, QWidget#blankPage {
    background: %PAGE%;
}
QWidget#appBar { background: %APPBAR%; }
QLabel { color: %ON_SURFACE%; }
*[role="title"] { font-size: 22px; font-weight: 600; }
*[role="headline"] { font-size: 18px; font-weight: 600; }
*[role="secondary"] { color: %SECONDARY_TEXT%; font-size: 12px; }
*[role="labelSmall"] { font-size: 11px; font-weight: 500; }
*[role="body"] { font-size: 14px; }
*[role="tileTitle"] { font-size: 16px; }
*[role="error"] { color: %ERROR%; font-size: 12px; }
QFrame[role="card"] { background: %CARD%; border-radius: 16px; }
QFrame[role="divider"] { background: %DIVIDER%; max-height: 1px; min-height: 1px; border: none; }
QLabel[role="chip"] { background: %CARD%; border-radius: 8px; padding: 4px 8px; }
QLabel[role="fabLabel"] { background: %CARD%; color: %ON_SURFACE%; border-radius: 8px; padding: 6px 12px; }
QPushButton[role="fabItem"] { background: %TONAL%; border-radius: 12px; padding: 0; }
QPushButton[role="fabItem"][focusVisible="true"]:focus { padding: 0; }
QFrame#dialogCard {
    background: %SURFACE%;
    border-radius: 28px;
}
QFrame#sheet {
    background: %SURFACE%;
    border-top-left-radius: 32px;
    border-top-right-radius: 32px;
}
QFrame#dragHandle { background: %HANDLE%; border-radius: 2px; }
QPushButton {
    background: transparent; color: %PRIMARY_TEXT%; border: none; border-radius: 20px;
    padding: 10px 14px; font-weight: 600; font-size: 14px;
}
QPushButton:hover { background: %PRIMARY_HOVER%; }
QPushButton[focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; padding: 8px 12px; }
QPushButton:disabled { color: %DISABLED%; }
QPushButton[rightToLeft="true"] { text-align: center; }
QPushButton[variant="filled"] { background: %PRIMARY%; color: %ON_PRIMARY%; padding: 10px 24px; border-radius: 12px; }
QPushButton[variant="filled"]:hover { background: %PRIMARY_STRONG%; }
QPushButton[variant="tonal"] { background: %TONAL%; color: %ON_SURFACE%; padding: 10px 24px; border-radius: 12px; }
QPushButton[variant="filled"][focusVisible="true"]:focus, QPushButton[variant="tonal"][focusVisible="true"]:focus {
    border: 2px solid %FOCUS_RING%; padding: 8px 22px;
}
QPushButton[variant="filled"][focusVisible="true"]:focus { background: %PRIMARY%; }
/* The per-app page's floating button is wider than its text. */
QPushButton#perAppFloatingButton { padding: 10px 32px; }
QPushButton#perAppFloatingButton[focusVisible="true"]:focus { padding: 8px 30px; }
QToolButton[focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; border-radius: 8px; }
/* A menu button shows an arrow only where it draws one as its icon. */
QToolButton::menu-indicator { image: none; width: 0; }
QLineEdit {
    background: transparent; color: %ON_SURFACE%; border: 1px solid %OUTLINE_STRONG%; border-radius: 8px;
    padding: 10px 12px; font-size: 15px; selection-background-color: %PRIMARY%; selection-color: %ON_PRIMARY%;
}
QLineEdit:focus { border: 2px solid %PRIMARY_TEXT%; padding: 9px 11px; }
QLineEdit[invalid="true"] { border: 2px solid %ERROR%; padding: 9px 11px; }
QLineEdit[dense="true"] { padding: 2px 6px; font-size: 14px; border-radius: 4px; }
QLineEdit[dense="true"]:focus { padding: 1px 5px; }
QFrame[role="jsonEditor"] { border: 1px solid %PRIMARY%; border-radius: 4px; }
QFrame[role="jsonEditor"][invalid="true"] { border: 2px solid %ERROR%; }
QWidget[role="jsonEditorHeader"] { background: %PRIMARY%; }
/* The text colour that rings a focused field elsewhere is the header's own face here. */
QWidget[role="jsonEditorHeader"] QLineEdit:focus { border-color: %FOCUS_RING%; }
QWidget[role="jsonEditorHeader"][invalid="true"] { border-bottom: 2px solid %ERROR%; }
QWidget[role="jsonEditorHeader"] QLabel, QWidget[role="jsonEditorHeader"] QToolButton { color: %ON_PRIMARY%; }
/* The header's buttons stay on its accent: the toolkit's own pressed or open box was the window's dark ground. */
QWidget[role="jsonEditorHeader"] QToolButton { background: transparent; border: 2px solid transparent; border-radius: 8px; }
QWidget[role="jsonEditorHeader"] QToolButton:hover, QWidget[role="jsonEditorHeader"] QToolButton:pressed,
QWidget[role="jsonEditorHeader"] QToolButton:open {
    background: %ON_PRIMARY_PRESSED%;
}
QWidget[role="jsonEditorHeader"] QToolButton[focusVisible="true"]:focus { border-color: %FOCUS_RING%; }
QPlainTextEdit[role="contentField"] { border: none; background: transparent; color: %ON_SURFACE%; padding: 8px 0 8px 5px; }
/* Its caret alone, often scrolled out of sight, does not show that the text holds the keyboard. */
QPlainTextEdit[role="contentField"][focusVisible="true"]:focus {
    border: 2px solid %FOCUS_RING%; border-radius: 4px; padding: 6px 0 6px 3px;
}
QAbstractItemView {
    background: %SURFACE%; color: %ON_SURFACE%; border: none; outline: none;
    selection-background-color: %PRIMARY_FOCUS%; selection-color: %ON_SURFACE%;
}
QRadioButton, QCheckBox { color: %ON_SURFACE%; spacing: 12px; font-size: 15px; padding: 8px 4px; }
QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid %ON_SURFACE_VARIANT%; border-radius: 10px; }
QRadioButton::indicator:checked {
    border-color: %PRIMARY%;
    background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
                                stop: 0 %PRIMARY%, stop: 0.55 %PRIMARY%, stop: 0.65 transparent);
}
QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %ON_SURFACE_VARIANT%; border-radius: 4px; }
QCheckBox::indicator:checked { border-color: %PRIMARY%; background: %PRIMARY%; image: url(%CHECK_MARK%); }
QCheckBox::indicator:disabled { border-color: %DISABLED%; }
QCheckBox::indicator:checked:disabled { background: %DISABLED%; }
QRadioButton[focusVisible="true"]:focus, QCheckBox[focusVisible="true"]:focus {
    border: 2px solid %FOCUS_RING%; border-radius: 8px; padding: 6px 2px;
}
QSlider::groove:horizontal { height: 4px; background: %TRACK%; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %PRIMARY%; border-radius: 2px; }
QSlider[fillsFromRight="true"]::sub-page:horizontal { background: transparent; }
QSlider[fillsFromRight="true"]::add-page:horizontal { background: %PRIMARY%; border-radius: 2px; }
QSlider::handle:horizontal { background: %PRIMARY%; width: 20px; height: 20px; margin: -8px 0; border-radius: 10px; }
QSlider[focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; border-radius: 8px; }
QComboBox {
    background: %SURFACE%; color: %ON_SURFACE%; border: 1px solid %OUTLINE_STRONG%; border-radius: 8px;
    padding: 6px 12px;
}
QComboBox:on, QComboBox[focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; padding: 5px 11px; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(%DROP_DOWN_ARROW%); width: 20px; height: 20px; }
QComboBox QAbstractItemView {
    background: %SURFACE%; color: %ON_SURFACE%; border: 1px solid %MENU_OUTLINE%;
    selection-background-color: %PRIMARY_FOCUS%; selection-color: %ON_SURFACE%;
}
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollArea[focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; border-radius: 8px; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: %OUTLINE_STRONG%; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page { background: none; height: 0; }
QToolTip { background: %SURFACE%; color: %ON_SURFACE%; border: 1px solid %OUTLINE%; padding: 4px 8px; }
QMenu {
    background: %CARD%; color: %ON_SURFACE%; border: 1px solid %MENU_OUTLINE%; border-radius: 8px; padding: 6px 0;
}
QMenu::item { padding: 8px 24px 8px 16px; }
QMenu::icon { padding-left: 16px; }
QMenu::item:selected { background: %PRIMARY_FOCUS%; }
QMenu::separator { height: 1px; background: %DIVIDER%; margin: 4px 0; }
QWidget#bottomBar { background: %NAV_BG%; }
QWidget#navigationRail { background: %PAGE%; }
QToolButton[role="destination"] {
    background: transparent; border: none; color: %NAV_OFF%; font-size: 12px; font-weight: 500; padding: 4px 16px;
    border-radius: 16px; text-align: left;
}
QWidget#navigationRail[extended="true"] QToolButton[role="destination"] { border-radius: 26px; }
QToolButton[role="destination"]:checked { color: %NAV_ON%; background: %NAV_INDICATOR%; }
QToolButton[role="destination"][focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; }
QToolButton[role="addOption"] {
    background: transparent; color: %PRIMARY_TEXT%; border: 1px solid %OUTLINE%; border-radius: 18px;
    font-size: 14px; font-weight: 600; padding: 8px;
}
QToolButton[role="addOption"]:hover { background: %PRIMARY_HOVER%; }
QToolButton[role="addOption"][focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; padding: 7px; }
QListView#profileList { background: transparent; }
QWidget#homePage zelno--ProfileTile, QWidget#homePage zelno--ActiveProxyFooter {
    background-color: %HOME_CARD%; color: %ON_HOME%;
}
QWidget#homePage QLabel, QWidget#homePage QToolButton, QWidget#homePage QAbstractButton#activeProxyIp,
QAbstractButton#connectButton { color: %ON_HOME%; }
QWidget#homePage QScrollArea[focusVisible="true"]:focus { border: 2px solid %FOCUS_RING_ON_DARK%; }
QWidget#homePage QToolButton[focusVisible="true"]:focus, QToolButton#profile_add_button[focusVisible="true"]:focus {
    border: 2px solid %ON_HOME%;
}
QWidget#homePage QLabel[role="secondary"] { color: %ON_HOME_SECONDARY%; }
QWidget#homePage QLabel[role="error"] { color: %HOME_ERROR%; }
QWidget#homePage QLabel#homeTitle { color: %ON_HOME%; }
QWidget#homePage QPushButton#quickSettingsTab {
    background: %ACCENT%; color: black; border: none; border-top-left-radius: 14px; border-top-right-radius: 14px;
    padding: 0 18px; font-weight: 600;
}
QWidget#homePage QLabel[bannerText="title"] { color: white; }
QWidget#homePage QLabel[bannerText="line"] { color: %ON_HOME_FAINT%; }
QWidget#homePage QPushButton#quickSettingsTab[focusVisible="true"]:focus {
    border: 2px solid %FOCUS_RING_ON_DARK%; border-bottom: none;
}
QWidget#homePage QLabel#businessBannerIcon { background: %HOME_HOVER%; border-radius: 10px; }
QFrame[variant="update"] { background: %UPDATE_FACE%; border: 1px solid %ACCENT%; border-radius: 28px; }
QFrame[variant="update"] QLabel { color: white; background: transparent; }
QFrame[variant="update"] QLabel#updateTitle { font-weight: bold; font-size: 18px; }
QFrame[variant="update"] QLabel#updateVersion { color: %ACCENT%; }
QFrame[variant="update"] QPushButton#laterButton {
    background: transparent; color: %ACCENT%; border: none; padding: 10px 14px; font-weight: 600;
}
QFrame[variant="update"] QPushButton#laterButton:hover, QFrame[variant="update"] QPushButton#laterButton:focus {
    background: %ACCENT_HOVER_BG%; border-radius: 20px;
}
QFrame[variant="update"] QPushButton#downloadButton {
    background: %ACCENT%; color: white; border: none; border-radius: 20px; padding: 10px 20px; font-weight: 600;
}
QFrame[variant="update"] QPushButton#downloadButton:hover, QFrame[variant="update"] QPushButton#downloadButton:focus {
    background: %ACCENT_PRESSED%;
}
QFrame[variant="update"] QPushButton#laterButton[focusVisible="true"]:focus,
QFrame[variant="update"] QPushButton#downloadButton[focusVisible="true"]:focus {
    border: 2px solid %FOCUS_RING_ON_DARK%; padding: 8px 12px;
}
QFrame[variant="update"] QPushButton#downloadButton[focusVisible="true"]:focus { padding: 8px 18px; }
QToolButton#profile_add_button { background: transparent; border: none; border-radius: 20px; padding: 7px; }
QToolButton#profile_add_button:hover, QToolButton#profile_add_button:pressed { background: %ACCENT_PRESSED_BG%; }
QWidget[role="tile"] { border-radius: 12px; }
QWidget[role="tile"]:hover { background: %PRIMARY_HOVER%; }
QWidget[role="tile"][focusVisible="true"]:focus { border: 2px solid %FOCUS_RING%; }
QFrame#subscriptionManagerCard { background: %SUB_FACE%; border: 1px solid %SUB_LINE%; border-radius: 14px; }
QFrame#subscriptionManagerCard[frame="active"] { border: 1px solid %SUB_ACTIVE_BORDER%; }
QFrame#subscriptionManagerCard[frame="expiringSoon"] {
    background: %SUB_EXPIRING_FACE%; border: 1px solid %SUB_EXPIRING_BORDER%;
}
QFrame#subscriptionManagerCard[frame="perpetual"] {
    background: %SUB_PERPETUAL_FACE%; border: 1px solid %SUB_PERPETUAL_BORDER%;
}
QFrame#subscriptionDivider { background: %SUB_LINE%; border: none; }
QLabel#subscriptionLoading { color: %SUB_GREY%; font-size: 11px; }
QPushButton#subscriptionRenew, QPushButton#subscriptionBuyInMessenger, QPushButton#subscriptionBuyOnSite {
    border: none; border-radius: 8px; padding: 0 8px; font-size: 11px; font-weight: 700;
}
QPushButton#subscriptionRenew[subscriptionLook="urgent"] { background: %SUB_ORANGE%; color: %SUB_ON_URGENT%; }
QPushButton#subscriptionRenew[subscriptionLook="renew"] { background: %ACCENT%; color: %SUB_ON_LIGHT%; }
QPushButton#subscriptionBuyInMessenger {
    background: transparent; color: %SUB_LIGHT_BLUE%; border: 1px solid %SUB_LIGHT_BLUE_BORDER%;
}
QPushButton#subscriptionBuyOnSite { background: %SUB_ORANGE%; color: %SUB_ON_LIGHT%; }
QPushButton#subscriptionRenew[focusVisible="true"]:focus,
QPushButton#subscriptionBuyInMessenger[focusVisible="true"]:focus,
QPushButton#subscriptionBuyOnSite[focusVisible="true"]:focus {
    border: 2px solid %FOCUS_RING_ON_DARK%; padding: 0 6px;
}
QLabel[trend="up"] { color: %ACCENT%; font-weight: 700; }
QLabel[trend="down"] { color: %ERROR%; font-weight: 700; }
QLabel#toast { background-color: %TOAST_INFO%; color: white; border-radius: 12px; padding: 12px 16px; }
QLabel#toast[toastType="error"] { background-color: %TOAST_ERROR%; }
QLabel#toast[toastType="success"] { background-color: %ACCENT%; color: black; }
QMenu[trailingRoom="right"]::item { padding: 8px 48px 8px 16px; }
QMenu[trailingRoom="left"]::item { padding: 8px 16px 8px 48px; }
zelno--ListTile { qproperty-iconColor: %ICON%; }
zelno--ToggleSwitch {
    qproperty-thumbOn: %THUMB_ON%; qproperty-thumbOff: %THUMB_OFF%; qproperty-trackOn: %TRACK_ON%;
    qproperty-trackOff: %TRACK%; qproperty-trackOutline: %OUTLINE%; qproperty-thumbDisabled: %THUMB_DISABLED%;
}
zelno--Skeleton { qproperty-hint: %HINT%; }
zelno--ShimmerSkeleton { qproperty-shimmer: %SECONDARY%; }
)");
    // Translucent rather than a fixed grey, so the sheet's drag handle blends with the surface
    // under it in either theme.
    const QColor handle = faded(spec.onSurfaceVariant, 0.4);
    // In a light theme the strong outline is the same colour as the plain one. Only dark themes
    // get a separate grey, for field borders, combo boxes and scroll bar handles.
    const QColor strongOutline = spec.isDark ? QColor(0x5A, 0x5A, 0x5A) : spec.outline;
    // A popup has no shadow without a compositor, and a menu opens over cards of its own colour: its edge is what
    // sets it apart.
    const QColor menuOutline = strongOutline;
    using F = FixedColours;
    // Each mark is matched with both its percent signs, so %SURFACE% does not hit the end of
    // %ON_SURFACE% and the order of these calls does not matter. A mark used above needs a line
    // here, or it stays in the text and spoils its rule. The colours put in contain no percent
    // sign, so they cannot form a new mark. Most values are plain spec colours; a few are derived:
    // darker(110) divides the brightness by 1.1, so 220 becomes 200, and hover and focus grounds
    // are the primary colour at 0.08 and 0.16.
    sheet.replace(QStringLiteral("%FONT%"), spec.fontFamily)
        .replace(QStringLiteral("%PAGE%"), css(spec.pageBackground))
        .replace(QStringLiteral("%APPBAR%"), css(spec.appBarBackground))
        .replace(QStringLiteral("%ON_SURFACE_VARIANT%"), css(spec.onSurfaceVariant))
        .replace(QStringLiteral("%ON_SURFACE%"), css(spec.onSurface))
        .replace(QStringLiteral("%SECONDARY_TEXT%"), css(spec.secondaryText))
        .replace(QStringLiteral("%CARD%"), css(spec.card))
        .replace(QStringLiteral("%DIVIDER%"), css(spec.divider))
        .replace(QStringLiteral("%SURFACE%"), css(spec.surface))
        .replace(QStringLiteral("%HANDLE%"), css(handle))
        .replace(QStringLiteral("%PRIMARY_HOVER%"), css(faded(spec.primary, 0.08)))
        .replace(QStringLiteral("%PRIMARY_FOCUS%"), css(faded(spec.primary, 0.16)))
        .replace(QStringLiteral("%FOCUS_RING%"), css(spec.focusRing))
        .replace(QStringLiteral("%FOCUS_RING_ON_DARK%"), css(F::focusRingOnDark))
        .replace(QStringLiteral("%PRIMARY_TEXT%"), css(spec.primaryText))
        .replace(QStringLiteral("%THUMB_DISABLED%"), css(spec.switchThumbDisabled))
        .replace(QStringLiteral("%PRIMARY_STRONG%"), css(spec.primary.darker(110)))
        .replace(QStringLiteral("%PRIMARY%"), css(spec.primary))
        .replace(QStringLiteral("%ON_PRIMARY%"), css(spec.onPrimary))
        .replace(QStringLiteral("%ON_PRIMARY_PRESSED%"), css(faded(spec.onPrimary, 0.12)))
        .replace(QStringLiteral("%CHECK_MARK%"), checkMarkFile(spec.onPrimary))
        .replace(QStringLiteral("%DROP_DOWN_ARROW%"), spec.isDark ? QStringLiteral(":/theme/arrow_drop_down_white.svg")
                                                                  : QStringLiteral(":/theme/arrow_drop_down_black.svg"))
        .replace(QStringLiteral("%DISABLED%"), css(faded(spec.onSurface, 0.38)))
        .replace(QStringLiteral("%TONAL%"), css(spec.surfaceContainerHighest))
        .replace(QStringLiteral("%OUTLINE_STRONG%"), css(strongOutline))
        .replace(QStringLiteral("%MENU_OUTLINE%"), css(menuOutline))
        .replace(QStringLiteral("%OUTLINE%"), css(spec.outline))
        .replace(QStringLiteral("%TRACK%"), css(spec.switchTrackOff))
        .replace(QStringLiteral("%NAV_BG%"), css(spec.navigationBackground))
        .replace(QStringLiteral("%NAV_OFF%"), css(spec.navigationUnselected))
        .replace(QStringLiteral("%NAV_ON%"), css(spec.navigationSelected))
        .replace(QStringLiteral("%NAV_INDICATOR%"), css(spec.navigationIndicator))
        .replace(QStringLiteral("%ICON%"), css(spec.icon))
        .replace(QStringLiteral("%THUMB_ON%"), css(spec.switchThumbOn))
        .replace(QStringLiteral("%THUMB_OFF%"), css(spec.switchThumbOff))
        .replace(QStringLiteral("%TRACK_ON%"), css(spec.switchTrackOn))
        .replace(QStringLiteral("%HINT%"), css(spec.hint))
        .replace(QStringLiteral("%SECONDARY%"), css(spec.secondary))
        .replace(QStringLiteral("%HOME_CARD%"), css(F::homeCard))
        .replace(QStringLiteral("%HOME_HOVER%"), css(F::homeHover))
        .replace(QStringLiteral("%ON_HOME_SECONDARY%"), css(F::onHomeSecondary))
        .replace(QStringLiteral("%ON_HOME_FAINT%"), css(F::onHomeFaint))
        .replace(QStringLiteral("%ON_HOME%"), css(F::onHome))
        .replace(QStringLiteral("%HOME_ERROR%"), css(F::error))
        .replace(QStringLiteral("%ERROR%"), css(spec.error))
        .replace(QStringLiteral("%ACCENT_PRESSED_BG%"), css(faded(F::accent, 0.16)))
        .replace(QStringLiteral("%ACCENT_HOVER_BG%"), css(faded(F::accent, 0.12)))
        .replace(QStringLiteral("%ACCENT_PRESSED%"), css(F::accentPressed))
        .replace(QStringLiteral("%ACCENT%"), css(F::accent))
        .replace(QStringLiteral("%UPDATE_FACE%"), css(F::updateFace))
        .replace(QStringLiteral("%SUB_FACE%"), css(F::subscriptionFace))
        .replace(QStringLiteral("%SUB_LINE%"), css(F::subscriptionLine))
        .replace(QStringLiteral("%SUB_ACTIVE_BORDER%"), css(faded(F::subscriptionGreen, 0.28)))
        .replace(QStringLiteral("%SUB_EXPIRING_FACE%"), css(F::subscriptionExpiringFace))
        .replace(QStringLiteral("%SUB_EXPIRING_BORDER%"), css(faded(F::subscriptionOrange, 0.65)))
        .replace(QStringLiteral("%SUB_PERPETUAL_FACE%"), css(F::subscriptionPerpetualFace))
        .replace(QStringLiteral("%SUB_PERPETUAL_BORDER%"), css(faded(F::subscriptionGold, 0.45)))
        .replace(QStringLiteral("%SUB_GREY%"), css(F::subscriptionGrey))
        .replace(QStringLiteral("%SUB_ON_URGENT%"), css(F::subscriptionOnUrgent))
        .replace(QStringLiteral("%SUB_ON_LIGHT%"), css(F::subscriptionOnLight))
        .replace(QStringLiteral("%SUB_ORANGE%"), css(F::subscriptionOrange))
        .replace(QStringLiteral("%SUB_LIGHT_BLUE_BORDER%"), css(faded(F::subscriptionLightBlue, 0.65)))
        .replace(QStringLiteral("%SUB_LIGHT_BLUE%"), css(F::subscriptionLightBlue))
        .replace(QStringLiteral("%TOAST_INFO%"), css(F::toastInfo))
        .replace(QStringLiteral("%TOAST_ERROR%"), css(F::toastError));
    // Comes last, so it works on the finished text, with colours and image paths in place of the
    // marks.
    return compactStyleSheet(sheet);
}

// Makes `spec` the look of the running application, at start and again on each change of theme.
// The images come first, because the sheet names them by path, then style, font and palette, and
// the sheet last. Where a rule and the palette or font both speak for a widget, the rule wins, so
// a colour changed only in the palette may not show. It touches widgets and so belongs on the GUI
// thread.
void AppTheme::apply(QApplication& application, const ThemeSpec& spec) {
    // A static local is initialised once per process, so the resource is registered on the first
    // call and later changes of theme skip it. The comma expression drops the void result and
    // gives the variable a value to hold.
    static const bool imagesReady = (initThemeImages(), true);
    Q_UNUSED(imagesReady);
    // The rules and palette are written against Fusion, which draws from the palette, while native
    // styles may ignore parts of it. The comparison ignores case because style names are not case
    // sensitive to the factory. setStyle takes ownership of the new style, so nothing is deleted
    // here.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(spec.fontFamily);
    // In pixels, as are the sizes in the stylesheet, so the two stay in proportion on any screen.
    // This is the size of text that no font-size rule reaches, such as a label without a role, and
    // it equals the 14px of the body role.
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setPalette(palette(spec));
    // Replaces the whole previous sheet, so no rule of the old theme is left behind. Qt then
    // polishes the existing widgets again, which also sets their qproperty- values, such as a
    // switch's thumb and track colours, anew. With many widgets this takes time, so call apply
    // when the theme changes and not on every small update.
    application.setStyleSheet(styleSheet(spec));
}

} // namespace zelno
