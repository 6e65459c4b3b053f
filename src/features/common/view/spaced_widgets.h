#pragma once

#include <QList>

class QWidget;

namespace zelno {

class SpacedWidgets final {
public:
    static constexpr int gap = 2;

    SpacedWidgets() = delete;

    // `views` with an empty widget 2 pixels high between each two neighbours; none before the first or after the
    // last.
    static QList<QWidget*> spaceBy(const QList<QWidget*>& views);
};

} // namespace zelno
