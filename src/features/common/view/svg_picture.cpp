/*
 * Scales through the reader, so the vector is rasterised at the requested size.
 */
#include "features/common/view/svg_picture.h"

#include <QImageReader>

namespace zelno {

QImage svgPicture(const QString& path, QSize size) {
    QImageReader reader(path, "svg");
    reader.setScaledSize(size);
    return reader.read();
}

} // namespace zelno
