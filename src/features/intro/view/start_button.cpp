#include "features/intro/view/start_button.h"

#include "ui/theme/icons.h"

#include <QEvent>
#include <QPainter>

namespace zelno {

namespace {

constexpr int kIconSize = 20;

} // namespace

StartButton::StartButton(QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("startButton"));
    setProperty("variant", QStringLiteral("filled"));
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kIconSize, kIconSize));
    setMinimumHeight(56);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { paintIcon(); });
    paintIcon();
}

void StartButton::setBusy(bool busy) {
    m_busy = busy;
    if (busy)
        m_turn.start();
    else
        m_turn.stop();
    paintIcon();
}

void StartButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcon();
}

void StartButton::paintIcon() {
    const QColor colour = palette().color(QPalette::HighlightedText);
    const qreal ratio = devicePixelRatioF();
    if (!m_busy) {
        setIcon(QIcon(Icons::pixmap(Icon::rocketLaunch, kIconSize, colour, ratio)));
        return;
    }
    QPixmap arc(QSize(kIconSize, kIconSize) * ratio);
    arc.setDevicePixelRatio(ratio);
    arc.fill(Qt::transparent);
    QPainter painter(&arc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    const int start = static_cast<int>(-m_turn.currentValue().toDouble() * 16);
    painter.drawArc(QRectF(2, 2, kIconSize - 4, kIconSize - 4), start, 270 * 16);
    painter.end();
    setIcon(QIcon(arc));
}

} // namespace zelno
