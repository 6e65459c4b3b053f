/*
 * Draws an icon with a short value beside it, sized to fit both exactly, and gives the meaning of
 * the value as tooltip and accessible name.
 */
#include "features/profile/view/subscription_figure.h"

#include <QPainter>
#include <QStyle>

namespace zelno {

SubscriptionFigure::SubscriptionFigure(Icon icon, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SubscriptionFigure::display(const QString& meaning, const QString& value) {
    m_value = value;
    setToolTip(meaning);
    setAccessibleName(meaning + u' ' + value);
    updateGeometry();
    update();
}

QSize SubscriptionFigure::sizeHint() const {
    // The width is icon, one space and value, the same sum paintEvent() uses to find where the
    // text starts.
    const QFontMetrics metrics = fontMetrics();
    return {iconSize + metrics.horizontalAdvance(u' ') + metrics.horizontalAdvance(m_value),
            std::max(iconSize, metrics.height())};
}

void SubscriptionFigure::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor ink = palette().color(QPalette::WindowText);
    // Rectangles are worked out as for left-to-right; visualRect() mirrors them in a right-to-left
    // layout.
    const QRect icon(0, (height() - iconSize) / 2, iconSize, iconSize);
    Icons::paint(painter, m_icon, QStyle::visualRect(layoutDirection(), rect(), icon), ink);
    const int textLeft = iconSize + fontMetrics().horizontalAdvance(u' ');
    const QRect text(textLeft, 0, width() - textLeft, height());
    painter.setPen(ink);
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), text), Qt::AlignVCenter | Qt::AlignLeading, m_value);
}

} // namespace zelno

#include "moc_subscription_figure.cpp"
