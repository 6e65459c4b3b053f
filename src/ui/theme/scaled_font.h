#pragma once

#include <QFont>

namespace zelno {

// `font` at `factor` times its size. The theme gives sizes in pixels, where the point size reads -1.
inline QFont scaledFont(QFont font, qreal factor) {
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace zelno
