/*
 * Decides whether a window rectangle fits within one display's visible area, edges widened by the
 * tolerance.
 */
#include "features/window/model/window_visibility.h"

namespace zelno {

bool checkWindowVisibility(QPointF position, QSizeF size, const std::vector<DisplayArea>& displays) {
    const double left = position.x();
    const double top = position.y();
    const double right = left + size.width();
    const double bottom = top + size.height();
    constexpr double tolerance = windowVisibilityTolerance;
    for (const DisplayArea& display : displays) {
        if (!display.visiblePosition || !display.visibleSize)
            continue;
        const QPointF origin = *display.visiblePosition;
        const QSizeF area = *display.visibleSize;
        // All four edges must fit, limits included. On a 1920 wide area starting at 0, an 868 wide
        // window at x 1062 ends at 1930 and passes; at 1063 it fails.
        if (left >= origin.x() - tolerance && top >= origin.y() - tolerance &&
            right <= origin.x() + area.width() + tolerance && bottom <= origin.y() + area.height() + tolerance)
            return true;
    }
    return false;
}

} // namespace zelno
