#pragma once

#include "ui/theme/icons.h"

#include <QToolButton>
#include <QVariantAnimation>
#include <chrono>

namespace zelno {

// A flat button whose glyph is turned by an angle, in the colour of the text around it. A new angle set while it is
// on screen is reached over `duration`, the glyph turning through the angles between; off screen it is taken at once.
class TurningIconButton final : public QToolButton {
    Q_OBJECT

public:
    TurningIconButton(Icon glyph, std::chrono::milliseconds duration, QWidget* parent = nullptr);

    // Degrees, clockwise.
    void turnTo(qreal degrees);
    // The angle drawn now.
    qreal angle() const { return m_angle; }
    bool isTurning() const { return m_turn.state() != QAbstractAnimation::Stopped; }

private:
    void draw(qreal degrees);

    Icon m_glyph;
    qreal m_angle = 0;
    qreal m_target = 0;
    QVariantAnimation m_turn;
};

} // namespace zelno
