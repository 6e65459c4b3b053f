/*
 * Paints the vertical line beside a station's body, with or without an arrow head, stretched to
 * whatever height the layout gives it.
 */
#include "features/chain/view/chain_timeline_arrow.h"

#include <QPainter>

namespace zelno {

ChainTimelineArrow::ChainTimelineArrow(bool hasHead, QWidget* parent)
    : QWidget(parent)
    , m_hasHead(hasHead) {
    setFixedWidth(12);
}

void ChainTimelineArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal middle = width() / 2.0;
    const qreal bottom = height();
    // With a head, the line stops short of the chevron's tip: at height 24 and width 12 it ends at
    // y = 18, while the chevron runs from (0, 16) through (6, 23) to (12, 16).
    painter.drawLine(QPointF(middle, 0), QPointF(middle, m_hasHead ? bottom - 6 : bottom));
    if (m_hasHead) {
        const QPointF chevron[] = {{0, bottom - 8}, {middle, bottom - 1}, {qreal(width()), bottom - 8}};
        painter.drawPolyline(chevron, 3);
    }
}

} // namespace zelno

#include "moc_chain_timeline_arrow.cpp"
