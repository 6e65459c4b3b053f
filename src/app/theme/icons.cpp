/*
 * Draws icons as glyphs of the Material Icons font. Icons::icon hands out a QIcon whose engine
 * calls back into Icons::pixmap when the shared cache lacks the picture. If the font cannot be
 * loaded, the pictures stay transparent and no error is raised.
 */
#include "app/theme/icons.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>

namespace zelno {

namespace {

const QString fontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// A family already known to the font database wins; otherwise the file is registered. An empty
// string means neither worked.
QString loadFamily() {
    if (QFontDatabase::hasFamily(QStringLiteral("Material Icons")))
        return QStringLiteral("Material Icons");
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

// Draws the glyph at the size asked, when it is asked: an icon shown at one size keeps one picture, shared through
// the pixmap cache by every icon of the same glyph and colour, instead of ten drawn up front.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(Icon glyph, const QColor& colour, const QColor& selected)
        : m_glyph(glyph)
        , m_colour(colour)
        , m_selected(selected.isValid() ? selected : colour) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Glyph pictures are square, so the shorter side decides: 24x16 gives 16x16.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = qMin(size.width(), size.height());
        QColor colour = state == QIcon::On ? m_selected : m_colour;
        // The opacity is scaled, not replaced: a colour at 0.5 ends at 0.19.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.38);
        // The key must hold whatever changes the picture. The colour is the final one, with its
        // alpha, so disabled and selected variants get their own entries.
        const QString key =
            QStringLiteral("zelno-glyph-%1-%2-%3").arg(static_cast<int>(m_glyph)).arg(colour.rgba()).arg(side);
        QPixmap drawn;
        if (!QPixmapCache::find(key, &drawn)) {
            drawn = Icons::pixmap(m_glyph, side, colour);
            QPixmapCache::insert(key, drawn);
        }
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Asks for device pixels and sets the ratio afterwards: a 24x24 rect at ratio 2 fetches a
        // 48-pixel picture shown 24 wide. Setting the ratio detaches this copy, so the cached
        // pixmap keeps its own.
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        const QSize shown = drawn.deviceIndependentSize().toSize();
        // Centres the square in the rect: 24x24 in a 40x24 rect starts 8 to the right.
        painter->drawPixmap(
            QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2),
                  shown),
            drawn);
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(*this); }

private:
    Icon m_glyph;
    QColor m_colour;
    QColor m_selected;
};

} // namespace

QString Icons::family() {
    // Loading runs once, on the first call, and needs the QGuiApplication to exist by then. A
    // failure is remembered too.
    static const QString loaded = loadFamily();
    return loaded;
}

bool Icons::isAvailable() {
    return !family().isEmpty();
}

QPixmap Icons::pixmap(Icon icon, int size, const QColor& colour, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // Set before painting so that the rest works in logical units: size 24 at ratio 2 has 48 real
    // pixels but is drawn into a 24x24 rect.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap starts with undefined content, so it is cleared even when no glyph follows.
    pixmap.fill(Qt::transparent);
    if (!isAvailable())
        return pixmap;
    QFont font(family());
    font.setPixelSize(size);
    // Keeps Qt from taking a missing glyph from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(static_cast<char16_t>(icon))));
    return pixmap;
}

QIcon Icons::icon(Icon icon, const QColor& colour, const QColor& selected) {
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(icon, colour, selected));
}

} // namespace zelno
