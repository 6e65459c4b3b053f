#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace zelno {

// For controls that paint themselves: whether `widget` holds the focus while the keyboard is in use (see
// FocusHighlight), and the ring that says so, 2 pixels wide just inside `bounds`, in the theme's focus colour or, on
// a surface dark in every theme, FixedColours::focusRingOnDark.
bool showsFocusRing(const QWidget* widget);
void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& colour);

} // namespace zelno
