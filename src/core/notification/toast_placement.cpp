/*
 * Fits a wanted size into the area less the margins, then derives x and y from the alignment
 * flags, with left and top when no flag matches.
 */
#include "core/notification/toast_placement.h"

#include <algorithm>

namespace zelno {

QRect ToastPlacement::geometryFor(QSize size, const QRect& area) const {
    const QRect room = area.marginsRemoved(margins);
    // std::clamp is undefined when its upper bound is below the lower one, so a negative room
    // counts as 0.
    const int width = std::clamp(size.width(), 0, std::max(room.width(), 0));
    const int height = std::clamp(size.height(), 0, std::max(room.height(), 0));
    // QRect::right() is left + width - 1, hence the + 1 below: a room from 0 to 99 and a width of
    // 30 give x = 70.
    int x = room.left();
    if (alignment & Qt::AlignHCenter)
        x = room.left() + (room.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x = room.right() + 1 - width;
    int y = room.top();
    if (alignment & Qt::AlignVCenter)
        y = room.top() + (room.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        y = room.bottom() + 1 - height;
    return QRect(x, y, width, height);
}

} // namespace zelno
