#include "ui/theme/icons.h"

#include <QFile>
#include <QGlyphRun>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QRawFont>
#include <QWidget>
#include <optional>

namespace zelno {

namespace {

const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/"
                                        "MaterialIcons-Regular.ttf");

// The packaged TrueType file, mapped, read through a font of its own rather than the system's family of the same
// name: the system's first file for that family can be its WOFF2 twin, which FreeType unpacks into 340 KiB of memory.
QRawFont loadFont() {
    // Held to the end of the process where the leak checker finds it: the font reads its glyphs from the mapping.
    static QFile* const file = new QFile(fontFile);
    const uchar* mapped = file->open(QIODevice::ReadOnly) ? file->map(0, file->size()) : nullptr;
    if (!mapped)
        return {};
    return QRawFont(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file->size()), 16);
}

// Kept, with the mapped file, to the end of the process: destroyed as a static, it would outlive the toolkit's font
// library.
const QRawFont& iconFont() {
    static const QRawFont* font = new QRawFont(loadFont());
    return *font;
}

// Draws the glyph at the size asked, when it is asked: an icon shown at one size keeps one picture, shared through
// the pixmap cache by every icon of the same glyph and colour, instead of ten drawn up front.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(Icon glyph, const QColor& colour, const QColor& selected)
        : m_glyph(glyph)
        , m_colour(colour)
        , m_selected(selected.isValid() ? selected : colour) {}
    // The colour of `role` in `owner`'s palette at the time of drawing.
    GlyphIconEngine(Icon glyph, const QWidget* owner, QPalette::ColorRole role)
        : m_glyph(glyph)
        , m_owner(owner)
        , m_role(role) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = qMin(size.width(), size.height());
        QColor colour = m_role ? (m_owner ? m_owner->palette() : QPalette()).color(*m_role)
                               : (state == QIcon::On ? m_selected : m_colour);
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.38);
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
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        const QSize shown = drawn.deviceIndependentSize().toSize();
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
    QPointer<const QWidget> m_owner;
    std::optional<QPalette::ColorRole> m_role;
};

} // namespace

bool Icons::isAvailable() {
    return iconFont().isValid();
}

Icon Icons::alongReading(Icon icon, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft)
        return icon;
    switch (icon) {
    case Icon::chevronRight:
        return Icon::chevronLeft;
    case Icon::chevronLeft:
        return Icon::chevronRight;
    case Icon::arrowForward:
        return Icon::arrowBack;
    case Icon::arrowBack:
        return Icon::arrowForward;
    default:
        return icon;
    }
}

QPixmap Icons::pixmap(Icon icon, int size, const QColor& colour, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, icon, QRect(0, 0, size, size), colour);
    return pixmap;
}

void Icons::paint(QPainter& painter, Icon icon, const QRect& square, const QColor& colour) {
    if (!isAvailable())
        return;
    QRawFont font = iconFont();
    font.setPixelSize(square.height());
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(static_cast<char16_t>(icon))));
    if (glyphs.isEmpty())
        return;
    // Centred as text is in a square: the advance across, the line's ascent and descent down.
    const qreal advance = font.advancesForGlyphIndexes(glyphs).constFirst().x();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour);
    painter.drawGlyphRun(QPointF(square.x() + (square.width() - advance) / 2,
                                 square.y() + (square.height() - font.ascent() - font.descent()) / 2 + font.ascent()),
                         run);
    painter.restore();
}

QIcon Icons::icon(Icon icon, const QColor& colour, const QColor& selected) {
    return QIcon(new GlyphIconEngine(icon, colour, selected));
}

QIcon Icons::icon(Icon icon, const QWidget* owner, QPalette::ColorRole role) {
    return QIcon(new GlyphIconEngine(icon, owner, role));
}

} // namespace zelno
