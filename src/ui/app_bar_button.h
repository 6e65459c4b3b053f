#pragma once

#include "ui/theme/icons.h"

#include <QToolButton>

namespace zelno {

// A flat button of an app bar: a glyph drawn in the bar's text colour each time it is painted, so it follows a change
// of theme, and the pointing hand.
class AppBarButton final : public QToolButton {
    Q_OBJECT

public:
    explicit AppBarButton(const QString& objectName, int iconSide = 24, QWidget* parent = nullptr);

    void setGlyph(Icon glyph);
};

} // namespace zelno
