#pragma once

#include "platform/window_port.h"

#include <QPointF>
#include <QSizeF>
#include <vector>

namespace zelno {

// How far, in logical pixels, a window may stick out of a display's visible area and still count as on it.
inline constexpr double windowVisibilityTolerance = 10;

// Whether the window at `position` with `size` lies on one of `displays`, each tested alone: a window spanning two
// displays lies on neither. Displays with an unknown area are skipped.
bool checkWindowVisibility(QPointF position, QSizeF size, const std::vector<DisplayArea>& displays);

} // namespace zelno
