#pragma once

#include <QColor>
#include <QImage>

namespace zelno::test {

// The colour, without its opacity, of a picture's most opaque pixel: where a glyph is solid.
inline QColor solidestColourOf(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QColor solidest(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > solidest.alpha())
                solidest = image.pixelColor(x, y);
        }
    }
    return QColor(solidest.rgb());
}

} // namespace zelno::test
