/*
 * Paints a badge: an accent-coloured rounded square with the security icon centred on it. Both the
 * pixmap and the widget go through AppLogo::paint, so they look alike.
 */
#include "features/common/view/app_logo.h"

#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace zelno {

QPixmap AppLogo::pixmap(int size, qreal devicePixelRatio) {
    // The pixmap holds size times the ratio in device pixels; once the ratio is set, the painter
    // counts in logical pixels, so paint() gets the plain size.
    QPixmap logo(QSize(size, size) * devicePixelRatio);
    logo.setDevicePixelRatio(devicePixelRatio);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    paint(painter, QRect(0, 0, size, size));
    return logo;
}

void AppLogo::paint(QPainter& painter, const QRect& square) {
    const int size = std::min(square.width(), square.height());
    const QRect badge(square.topLeft(), QSize(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(badge), size * 0.24, size * 0.24);
    painter.fillPath(rounded, FixedColours::accent);
    // Size 64 gives a glyph of 40 and an offset of 12 on each side.
    const int glyph = size * 5 / 8;
    const int offset = (size - glyph) / 2;
    Icons::paint(painter, Icon::security, QRect(badge.topLeft() + QPoint(offset, offset), QSize(glyph, glyph)),
                 FixedColours::onAccent);
    painter.restore();
}

void AppLogoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    AppLogo::paint(painter, rect());
}

} // namespace zelno

#include "moc_app_logo.cpp"
