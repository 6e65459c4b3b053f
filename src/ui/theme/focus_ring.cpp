/*
 * Decides from the focus and the property set by FocusHighlight whether a ring is due, and strokes
 * it.
 */
#include "ui/theme/focus_ring.h"

#include "ui/theme/focus_highlight.h"

#include <QPainter>
#include <QWidget>

namespace zelno {

bool showsFocusRing(const QWidget* widget) {
    return widget->hasFocus() && widget->property(FocusHighlight::property).toBool();
}

void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 2));
    // The pen covers 1 pixel on each side of its path, so the path is inset by 1 and a radius of 8
    // becomes 7.
    painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1),
                            std::max<qreal>(0, radius - 1));
    painter.restore();
}

} // namespace zelno
