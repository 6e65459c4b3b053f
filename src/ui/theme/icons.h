#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

class QPainter;
class QWidget;

namespace zelno {

// The icons the app uses, by meaning; each is a glyph of the packaged Material Icons font.
enum class Icon : char16_t {
    power = 0xe8ac,
    list = 0xe896,
    settings = 0xe8b8,
    document = 0xe873,
    info = 0xe88f,
    translate = 0xe8e2,
    autoMode = 0xe65f,
    lightMode = 0xe518,
    darkMode = 0xe51c,
    contrast = 0xeb37,
    logout = 0xe9ba,
    analytics = 0xef3e,
    check = 0xe5ca,
    arrowUpward = 0xe5d8,
    chevronRight = 0xe5cc,
    close = 0xe5cd,
    history = 0xe889,
    sortByAlpha = 0xe053,
    place = 0xe55f,
    rocketLaunch = 0xeb9b,
    security = 0xe32a,
    systemUpdate = 0xe62a,
    download = 0xf090,
    moreVert = 0xe5d4,
    moreHoriz = 0xe5d3,
    folderOpen = 0xe2c8,
    update = 0xe923,
    sort = 0xe164,
    bolt = 0xea0b,
    publicGlobe = 0xe80b,
    pause = 0xe034,
    playArrow = 0xe037,
    deleteSweep = 0xe16c,
    expandMore = 0xe5cf,
    speed = 0xe9e4,
    cloudDownload = 0xe2c0,
    cloud = 0xe2bd,
    satellite = 0xe562,
    subscriptions = 0xe064,
    vpnKey = 0xe0da,
    personOutline = 0xe7ff,
    warning = 0xe002,
    allInclusive = 0xeb3d,
    verified = 0xef76,
    timelapse = 0xe422,
    checkCircle = 0xe86c,
    key = 0xe73c,
    openInBrowser = 0xe89d,
    send = 0xe163,
    add = 0xe145,
    arrowDropDown = 0xe5c5,
    keyboardArrowUp = 0xe316,
    businessCenter = 0xeb3f,
    share = 0xe80d,
    edit = 0xe3c9,
    deleteForever = 0xe872,
    contentPaste = 0xe14f,
    insertDriveFile = 0xe24d,
    help = 0xe887,
    search = 0xe8b6,
    toggleOn = 0xe9f6,
    toggleOff = 0xe9f5,
    apps = 0xe5c3,
    arrowDownward = 0xe5db,
    contentCopy = 0xe14d,
    unfoldMore = 0xe5d7,
    unfoldLess = 0xe5d6,
    schedule = 0xe8b5,
    error = 0xe000,
    formatAlign = 0xe236,
    dragHandle = 0xe25d,
    rule = 0xf1c2,
    balance = 0xeaf6,
    findReplace = 0xe881,
    looks6 = 0xe3fe,
    chevronLeft = 0xe5cb,
    arrowForward = 0xe5c8,
    arrowBack = 0xe5c4,
};

// Paints icon glyphs into pixmaps and icons, in a colour of the theme. Without the icon font installed every icon
// is empty and the app goes on.
class Icons final {
public:
    Icons() = delete;

    static bool isAvailable();
    // The glyph that points the same way along a line of `direction`: an arrow or chevron drawn for a left-to-right
    // line points the other way in a right-to-left one. Other glyphs are themselves.
    static Icon alongReading(Icon icon, Qt::LayoutDirection direction);
    static QPixmap pixmap(Icon icon, int size, const QColor& colour, qreal devicePixelRatio = 1.0);
    // Paints the glyph centred in `square`, at its height.
    static void paint(QPainter& painter, Icon icon, const QRect& square, const QColor& colour);
    // `selected` paints the checked (on) state.
    static QIcon icon(Icon icon, const QColor& colour, const QColor& selected = {});
    // Drawn in `owner`'s colour of `role` whenever it is drawn, so it follows a change of theme by itself.
    static QIcon icon(Icon icon, const QWidget* owner, QPalette::ColorRole role);
};

} // namespace zelno
