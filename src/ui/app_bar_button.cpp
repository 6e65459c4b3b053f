#include "ui/app_bar_button.h"

#include "ui/theme/palette_icon.h"

namespace zelno {

AppBarButton::AppBarButton(const QString& objectName, int iconSide, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    setAutoRaise(true);
    setIconSize(QSize(iconSide, iconSide));
    setCursor(Qt::PointingHandCursor);
}

void AppBarButton::setGlyph(Icon glyph) {
    // The enabled text colour: a disabled button fades it once, through the icon's disabled mode.
    setIcon(paletteIcon(this, [glyph](const QPalette& palette) {
        return Icons::icon(glyph, palette.color(QPalette::Active, QPalette::WindowText));
    }));
}

} // namespace zelno

#include "moc_app_bar_button.cpp"
