/*
 * Paints a moving highlight over the plain skeleton box. A looping phase supplies the progress
 * that paintEvent() turns into the position of a gradient band; the base class draws first, and
 * the band fills the same rounded shape, so it stays inside the box.
 */
#include "features/common/view/shimmer_skeleton.h"

#include "ui/looping_phase.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zelno {

ShimmerSkeleton::ShimmerSkeleton(std::chrono::milliseconds period, QWidget* parent)
    : Skeleton(parent)
    , m_shimmer(palette().color(QPalette::BrightText))
    , m_sweep(new LoopingPhase(this, period)) {
    m_sweep->setWanted(true);
}

bool ShimmerSkeleton::isShimmering() const {
    return m_sweep->isTicking();
}

void ShimmerSkeleton::paintEvent(QPaintEvent* event) {
    Skeleton::paintEvent(event);
    const QRectF area = box();
    // A band one box wide travels from before the start edge to past the end edge.
    const qreal progress = m_sweep->value();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const qreal along = rightToLeft ? 1 - progress : progress;
    // For a box at left 0 and 48 wide, the centre goes from -48 through 24 to 96 as `along` goes
    // from 0 to 1. The band is outside the box at both ends, so the loop restarts without a
    // visible jump.
    const qreal centre = area.left() - area.width() + along * 3 * area.width();
    QLinearGradient band(centre - area.width() / 2, 0, centre + area.width() / 2, 0);
    QColor clear = m_shimmer;
    clear.setAlphaF(0);
    QColor bright = m_shimmer;
    bright.setAlphaF(0.35);
    band.setColorAt(0, clear);
    band.setColorAt(0.5, bright);
    band.setColorAt(1, clear);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, band);
}

} // namespace zelno

#include "moc_shimmer_skeleton.cpp"
