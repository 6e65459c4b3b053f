#pragma once

#include <QFont>

namespace zelno {

// `base` at a pixel size and weight, for text that delegates paint.
inline QFont sizedFont(QFont base, int pixelSize, QFont::Weight weight = QFont::Normal) {
    base.setPixelSize(pixelSize);
    base.setWeight(weight);
    return base;
}

} // namespace zelno
