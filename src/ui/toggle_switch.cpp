/*
 * Draws a switch from a single number, m_position, which decides the thumb's place, size and
 * colours. checkStateSet() hands the state to slideTo(), whose animation moves that number and
 * repaints at each step. showState() blocks the signals, which checkStateSet() takes as the sign
 * not to slide, and sets the number itself.
 */
#include "ui/toggle_switch.h"

#include <QPainter>
#include <QSignalBlocker>

namespace zelno {

namespace {

// Mixes each channel, alpha too, in a straight line: `t` 0 gives `from`, 1 gives `to`.
QColor blend(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

// The palette's colours serve until the stylesheet sets the properties.
ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
    , m_thumbOn(palette().color(QPalette::Highlight))
    , m_thumbOff(palette().color(QPalette::Mid))
    , m_trackOn(palette().color(QPalette::Highlight).lighter(150))
    , m_trackOff(palette().color(QPalette::Button))
    , m_trackOutline(palette().color(QPalette::Mid))
    , m_thumbDisabled(palette().color(QPalette::Disabled, QPalette::WindowText)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide.setDuration(150);
    // This curve does not overshoot, so the position stays between 0 and 1.
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

void ToggleSwitch::showState(bool on) {
    const QSignalBlocker blocker(this);
    setChecked(on);
    // A slide still running would overwrite the position set next.
    m_slide.stop();
    m_position = on ? 1 : 0;
    update();
}

void ToggleSwitch::checkStateSet() {
    QAbstractButton::checkStateSet();
    if (!signalsBlocked())
        slideTo(isChecked());
}

void ToggleSwitch::slideTo(bool on) {
    m_slide.stop();
    // Starting at the present position lets a slide reversed half-way go back without a jump.
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(on ? 1.0 : 0.0);
    if (isVisible())
        m_slide.start();
    else
        m_position = on ? 1 : 0;
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(QPointF(0, 0), QSizeF(sizeHint()))
                             .translated((width() - sizeHint().width()) / 2.0, (height() - sizeHint().height()) / 2.0);
    const qreal radius = track.height() / 2;
    painter.setPen(m_position < 0.5 ? QPen(m_trackOutline, 2) : Qt::NoPen);
    painter.setBrush(blend(m_trackOff, m_trackOn, m_position));
    // Drawn one pixel in, so the two-pixel outline stays inside the track.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // The thumb grows from 16 to 24 pixels on its way to the end side.
    const qreal diameter = 16 + 8 * m_position;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const qreal along = mirrored ? 1 - m_position : m_position;
    // On the 52 by 32 track the centre runs from 16 to 36: position 0.25 puts it at 21, or at 31
    // when mirrored.
    const qreal centreX = track.left() + radius + along * (track.width() - 2 * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? blend(m_thumbOff, m_thumbOn, m_position) : m_thumbDisabled);
    painter.drawEllipse(QPointF(centreX, track.center().y()), diameter / 2, diameter / 2);
    if (hasFocus() && property("focusVisible").toBool()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

} // namespace zelno

#include "moc_toggle_switch.cpp"
