#pragma once

#include <QIcon>
#include <QPalette>
#include <functional>

class QWidget;

namespace zelno {

// An icon whose picture is made from `owner`'s palette when it is drawn, for pictures of several parts (a flag with a
// badge, a turned arrow, a progress arc) that a single glyph cannot give. It follows a change of theme by itself; the
// picture made is kept while the palette stays the same.
QIcon paletteIcon(const QWidget* owner, std::function<QIcon(const QPalette&)> make);

} // namespace zelno
