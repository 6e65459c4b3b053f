/*
 * Draws one line of text shifted by m_offset. Whatever changes the text, its font or the widget's
 * size leads to restart(), which measures the overflow again and goes back to the start of the
 * text. The clock is started only while the widget is visible and the text has somewhere to move.
 */
#include "features/common/view/custom_text_scroll.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace zelno {

CustomTextScroll::CustomTextScroll(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().height());
    m_clock.setStartValue(0);
    m_clock.setLoopCount(-1);
    connect(&m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& elapsed) {
        m_offset = m_motion.offsetAt(std::chrono::milliseconds(elapsed.toLongLong()));
        update();
    });
    setAccessibleName(text);
}

// The early return lets a repeated text keep scrolling instead of jumping back to its start.
void CustomTextScroll::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    restart();
}

QSize CustomTextScroll::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

// A minimum width of zero lets a layout make the widget narrower than its text.
QSize CustomTextScroll::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void CustomTextScroll::restart() {
    m_clock.stop();
    // The distance to travel: a 300 pixel text in 200 pixels gives 100, and one that fits gives
    // zero or less.
    m_motion = MarqueeMotion(fontMetrics().horizontalAdvance(m_text) - width());
    m_offset = 0;
    if (m_motion.moves() && isVisible()) {
        m_clock.setEndValue(static_cast<qlonglong>(m_motion.period().count()));
        m_clock.setDuration(static_cast<int>(m_motion.period().count()));
        m_clock.start();
    }
    update();
}

void CustomTextScroll::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes both the line height and the text's width.
        setFixedHeight(fontMetrics().height());
        restart();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}

void CustomTextScroll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    restart();
}

void CustomTextScroll::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restart();
}

void CustomTextScroll::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_clock.stop();
}

void CustomTextScroll::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The start of the text shows first; in a right-to-left layout the start is at the right.
    QRectF line(0, 0, std::max(textWidth, width()), height());
    // With a 300 pixel text in 200 pixels, right to left begins at x = -100, showing the right
    // end, and reaches 0 at offset 100; left to right goes from 0 to -100.
    line.translate(rightToLeft ? width() - line.width() + m_offset : -m_offset, 0);
    painter.drawText(line,
                     QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     m_text);
}

} // namespace zelno

#include "moc_custom_text_scroll.cpp"
