#include "features/common/view/app_logo.h"

#include "app/theme/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace zelno {

QPixmap AppLogo::pixmap(int size, qreal devicePixelRatio) {
    QPixmap logo(QSize(size, size) * devicePixelRatio);
    logo.setDevicePixelRatio(devicePixelRatio);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(0, 0, size, size), size * 0.24, size * 0.24);
    painter.fillPath(badge, QColor(0x00, 0xC8, 0x53));
    const int glyph = size * 5 / 8;
    const int offset = (size - glyph) / 2;
    painter.drawPixmap(offset, offset, Icons::pixmap(Icon::security, glyph, Qt::white, devicePixelRatio));
    return logo;
}

} // namespace zelno
