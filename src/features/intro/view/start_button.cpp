/*
 * Shows a rocket icon at rest and a turning arc while busy. setBusy switches the LoopingPhase on
 * or off, and each advance of the phase calls showIcon, which draws the arc anew at the current
 * angle.
 */
#include "features/intro/view/start_button.h"

#include "ui/looping_phase.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_icon.h"

#include <QPainter>

namespace zelno {

namespace {

constexpr int kIconSize = 20;

} // namespace

StartButton::StartButton(QWidget* parent)
    : QPushButton(parent)
    , m_turn(new LoopingPhase(this, std::chrono::seconds(1))) {
    setObjectName(QStringLiteral("startButton"));
    setProperty("variant", QStringLiteral("filled"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    setMinimumHeight(56);
    connect(m_turn, &LoopingPhase::advanced, this, &StartButton::showIcon);
    showIcon();
}

void StartButton::setBusy(bool busy) {
    m_busy = busy;
    m_turn->setWanted(busy);
    // Swaps the icon at once instead of waiting for the next advance.
    showIcon();
}

bool StartButton::isTurning() const {
    return m_turn->isTicking();
}

void StartButton::showIcon() {
    if (!m_busy) {
        setIcon(Icons::icon(Icon::rocketLaunch, this, QPalette::HighlightedText));
        return;
    }
    const qreal degrees = m_turn->value() * 360.0;
    setIcon(paletteIcon(this, [this, degrees](const QPalette& palette) {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels: at a ratio of 2 the pixmap is 40 by 40, while the painting below
        // still uses 20 by 20 coordinates.
        QPixmap arc(QSize(kIconSize, kIconSize) * ratio);
        arc.setDevicePixelRatio(ratio);
        arc.fill(Qt::transparent);
        QPainter painter(&arc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.color(QPalette::HighlightedText), 2.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree and positive is counter-clockwise, so the minus
        // turns the arc clockwise: phase 0.25 gives 90 degrees and a start of -1440. The span of
        // 270 degrees leaves a quarter open.
        painter.drawArc(QRectF(2, 2, kIconSize - 4, kIconSize - 4), static_cast<int>(-degrees * 16), 270 * 16);
        painter.end();
        return QIcon(arc);
    }));
}

} // namespace zelno

#include "moc_start_button.cpp"
