#pragma once

#include <QPixmap>

namespace zelno {

// The app's logo: the security shield of the icon set, white on a rounded square in the accent green, the badge the
// tray shows while connected. Painted at any size, so it stays sharp on every screen.
class AppLogo final {
public:
    AppLogo() = delete;

    static QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);
};

} // namespace zelno
