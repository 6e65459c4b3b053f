/*
 * Draws an arc of 270 degrees and turns it with a timer. Each tick moves the angle and asks for a
 * repaint, which reads the angle; the show and hide events start and stop the timer.
 */
#include "features/subscription/view/small_spinner.h"

#include <QPainter>

namespace zelno {

namespace {

constexpr int kFrameMs = 16;
constexpr int kStepDegrees = 6;
constexpr int kArcDegrees = 270;
constexpr qreal kStroke = 1.5;

} // namespace

SmallSpinner::SmallSpinner(int size, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_colour(colour) {
    setFixedSize(size, size);
    m_turn.setInterval(kFrameMs);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // 60 steps of 6 degrees make a turn, about one second at 16 ms each.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void SmallSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colour, kStroke, Qt::SolidLine, Qt::RoundCap));
    // Half of the stroke falls outside the arc's path, so an inset of 1.25 keeps it within the
    // widget.
    const qreal inset = kStroke / 2 + 0.5;
    const QRectF arc = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles in sixteenths of a degree, counter-clockwise, so the negated start turns
    // the arc clockwise.
    painter.drawArc(arc, -m_angle * 16, kArcDegrees * 16);
}

void SmallSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn.start();
}

void SmallSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_turn.stop();
}

} // namespace zelno

#include "moc_small_spinner.cpp"
