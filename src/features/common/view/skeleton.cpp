/*
 * Draws one faint rounded rectangle of fixed size; box() holds the geometry, so a subclass can
 * paint over exactly the same area.
 */
#include "features/common/view/skeleton.h"

#include <QPainter>

namespace zelno {

Skeleton::Skeleton(QWidget* parent)
    : QWidget(parent)
    , m_hint(palette().color(QPalette::PlaceholderText)) {
    setMinimumSize(boxSize);
    setAccessibleName(QStringLiteral("loading"));
}

QRectF Skeleton::box() const {
    const QSizeF size(boxSize);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void Skeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = m_hint;
    // Multiplied rather than replaced, so a translucent hint colour keeps its own share: alpha 0.5
    // becomes 0.08.
    fill.setAlphaF(fill.alphaF() * opacity);
    painter.setBrush(fill);
    painter.drawRoundedRect(box(), radius, radius);
}

} // namespace zelno

#include "moc_skeleton.cpp"
