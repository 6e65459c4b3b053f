/*
 * Paints one glyph as a pixmap, asking for colour, reading direction and pixel ratio at each
 * paint, so no cached picture has to be renewed when they change.
 */
#include "ui/glyph_label.h"

#include <QPainter>
#include <QStyle>

namespace zelno {

GlyphLabel::GlyphLabel(Icon glyph, int size, const QWidget* colourOwner, QPalette::ColorRole role, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_colourOwner(colourOwner)
    , m_role(role) {}

void GlyphLabel::paintEvent(QPaintEvent*) {
    // If no owner was given, or it has since been destroyed and the QPointer is null, the label's
    // own palette is used.
    const QColor colour = (m_colourOwner ? m_colourOwner : this)->palette().color(m_role);
    const QRect square =
        QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, QSize(m_size, m_size), contentsRect());
    QPainter painter(this);
    painter.drawPixmap(square.topLeft(), Icons::pixmap(Icons::alongReading(m_glyph, layoutDirection()), m_size, colour,
                                                       devicePixelRatioF()));
}

} // namespace zelno

#include "moc_glyph_label.cpp"
