/*
 * Paints one line of text and, when it changes while visible, blends the old text into the new.
 * `setText` keeps the old text in `m_previous` and starts a single progress animation, whose steps
 * each ask for a repaint. Painting draws the old text at the reversed progress and the new one
 * over it, and the old text is dropped when the animation finishes.
 */
#include "features/common/view/animated_text.h"

#include "features/common/model/text_transition.h"

#include <QPainter>
#include <QStyle>

namespace zelno {

AnimatedText::AnimatedText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text) {
    setAccessibleName(text);
    m_progress.setStartValue(0.0);
    m_progress.setEndValue(1.0);
    m_progress.setDuration(static_cast<int>(TextTransition::duration.count()));
    m_progress.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_progress, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_progress, &QVariantAnimation::finished, this, [this] {
        m_previous.clear();
        update();
    });
}

void AnimatedText::setText(const QString& text) {
    if (text == m_text)
        return;
    // A change in mid-animation makes the text that was still coming in the old one; the one
    // before it disappears at once.
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    // Stopping early does not emit `finished`, so the old text just stored is not cleared, and the
    // restart begins at 0.
    m_progress.stop();
    if (isVisible())
        m_progress.start();
    else
        m_previous.clear();
    update();
}

QSize AnimatedText::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize AnimatedText::minimumSizeHint() const {
    // A width of zero lets a layout squeeze the text, which is then elided when painted.
    return {0, fontMetrics().height()};
}

void AnimatedText::paintText(QPainter& painter, const QString& text, qreal progress) {
    const TextTransition frame = TextTransition::at(progress);
    if (frame.opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(frame.opacity);
    const QRectF area = rect();
    // Widens from the centre of the text's own box.
    const qreal textWidth = std::min<qreal>(fontMetrics().horizontalAdvance(text), area.width());
    const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter);
    const qreal centreX = alignment & Qt::AlignRight ? area.right() - textWidth / 2 : area.left() + textWidth / 2;
    // Moving to the centre, scaling and moving back keeps the centre fixed; scaling alone would
    // pull the text towards x = 0. At progress 0 a widget 20 high draws its text 4 above its
    // place.
    painter.translate(centreX, -frame.lift * area.height());
    painter.scale(frame.widthFactor, 1);
    painter.translate(-centreX, 0);
    painter.drawText(area, static_cast<int>(alignment) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text, Qt::ElideRight, width()));
    painter.restore();
}

void AnimatedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal progress = isAnimating() ? m_progress.currentValue().toReal() : 1.0;
    // At progress 0.25 the old text is drawn as at 0.75, so the two opacities add up to 1.
    if (!m_previous.isEmpty())
        paintText(painter, m_previous, 1 - progress);
    paintText(painter, m_text, progress);
}

} // namespace zelno

#include "moc_animated_text.cpp"
