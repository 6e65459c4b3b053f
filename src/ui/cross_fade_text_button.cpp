/*
 * Draws one line of text and blends the old text into the new one when it changes. showText()
 * keeps the old text in m_leaving and starts the animation, whose steps only ask for a repaint;
 * paintEvent() reads the current value and draws both texts. m_leaving holds text only during a
 * fade, and sizeHint() relies on that.
 */
#include "ui/cross_fade_text_button.h"

#include "ui/theme/focus_ring.h"

#include <QPainter>
#include <QStyle>

namespace zelno {

namespace {

// Room for the focus ring around the text.
constexpr int kPaddingX = 6;
constexpr int kPaddingY = 4;
constexpr int kRadius = 12;

} // namespace

CrossFadeTextButton::CrossFadeTextButton(std::chrono::milliseconds duration, QWidget* parent)
    : QAbstractButton(parent)
    , m_fade(this) {
    setFocusPolicy(Qt::TabFocus);
    m_fade.setDuration(static_cast<int>(duration.count()));
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_leaving.clear();
        // The size hint may have been widened for the old text; with that gone, the layout can
        // take the extra width back.
        updateGeometry();
        update();
    });
}

void CrossFadeTextButton::showText(const QString& text, bool fade) {
    if (text == this->text())
        return;
    // Stopping midway does not emit finished(), so m_leaving is set anew below. The text that was
    // fading in becomes the one that leaves, starting from full opacity.
    m_fade.stop();
    m_leaving = fade && isVisible() ? this->text() : QString();
    setText(text);
    // An empty m_leaving leaves nothing to fade out: no fade was asked for, the button is off
    // screen or the old text was empty.
    if (!m_leaving.isEmpty())
        m_fade.start();
}

QSize CrossFadeTextButton::sizeHint() const {
    // While both show, room for the wider.
    const int width = std::max(fontMetrics().horizontalAdvance(text()), fontMetrics().horizontalAdvance(m_leaving));
    return {width + 2 * kPaddingX, fontMetrics().height() + 2 * kPaddingY};
}

void CrossFadeTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::ButtonText);
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), kRadius, colour);
    painter.setPen(colour);
    const QRect area = rect().adjusted(kPaddingX, 0, -kPaddingX, 0);
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)) |
                      Qt::TextSingleLine;
    // The animation may keep a value from a fade that was stopped, so it counts only while one
    // runs. At 0.25 the old text is drawn at 0.75 and the new one at 0.25.
    const qreal shown = isFading() ? m_fade.currentValue().toReal() : 1.0;
    if (shown < 1) {
        painter.setOpacity(1 - shown);
        painter.drawText(area, flags, m_leaving);
    }
    painter.setOpacity(shown);
    painter.drawText(area, flags, text());
}

} // namespace zelno

#include "moc_cross_fade_text_button.cpp"
