#include "ui/turning_icon_button.h"

#include "ui/theme/palette_icon.h"

#include <QPainter>

namespace zelno {

TurningIconButton::TurningIconButton(Icon glyph, std::chrono::milliseconds duration, QWidget* parent)
    : QToolButton(parent)
    , m_glyph(glyph)
    , m_turn(this) {
    setAutoRaise(true);
    m_turn.setDuration(static_cast<int>(duration.count()));
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { draw(value.toReal()); });
    draw(0);
}

void TurningIconButton::turnTo(qreal degrees) {
    if (degrees == m_target)
        return;
    m_target = degrees;
    m_turn.stop();
    if (!isVisible()) {
        draw(degrees);
        return;
    }
    // From where it is drawn now, so a turn back half-way goes back from there.
    m_turn.setStartValue(m_angle);
    m_turn.setEndValue(degrees);
    m_turn.start();
}

void TurningIconButton::draw(qreal degrees) {
    m_angle = degrees;
    // Turned inside a square of the icon's size, so it neither shrinks nor moves on the way.
    setIcon(paletteIcon(this, [this, degrees](const QPalette& palette) {
        const int side = iconSize().width();
        const qreal ratio = devicePixelRatioF();
        QPixmap turned(QSize(side, side) * ratio);
        turned.setDevicePixelRatio(ratio);
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(side / 2.0, side / 2.0);
        painter.rotate(degrees);
        painter.drawPixmap(QPointF(-side / 2.0, -side / 2.0),
                           Icons::pixmap(m_glyph, side, palette.color(QPalette::WindowText), ratio));
        return QIcon(turned);
    }));
}

} // namespace zelno

#include "moc_turning_icon_button.cpp"
