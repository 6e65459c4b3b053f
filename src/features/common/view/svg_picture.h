#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace zelno {

// The SVG file at `path` drawn at `size`, or a null image when it cannot be read. Drawn through Qt's SVG image
// plugin, so the SVG library is loaded with the first picture instead of with the app: a start that shows none
// (the intro of most users) never maps it.
QImage svgPicture(const QString& path, QSize size);

} // namespace zelno
