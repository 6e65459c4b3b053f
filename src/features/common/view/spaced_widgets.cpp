/*
 * Puts a fixed-height spacer before each widget except the first: three views give five entries.
 */
#include "features/common/view/spaced_widgets.h"

#include <QWidget>

namespace zelno {

QList<QWidget*> SpacedWidgets::spaceBy(const QList<QWidget*>& views) {
    QList<QWidget*> spaced;
    for (QWidget* view : views) {
        if (!spaced.isEmpty()) {
            // Created without a parent, so the caller must place or delete it.
            auto* spacer = new QWidget;
            spacer->setFixedHeight(gap);
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            spaced << spacer;
        }
        spaced << view;
    }
    return spaced;
}

} // namespace zelno
