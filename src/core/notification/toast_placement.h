#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>

namespace zelno {

// Where a toast sits on the window: an alignment inside the window's rectangle less the outer margins.
struct ToastPlacement {
    Qt::Alignment alignment;
    QMargins margins;

    bool operator==(const ToastPlacement&) const = default;

    // The toast's rectangle for its preferred `size` inside `area`; wider toasts are narrowed to the room there is.
    QRect geometryFor(QSize size, const QRect& area) const;
};

} // namespace zelno
