#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace zelno {

// The app's logo: the security shield of the icon set, white on a rounded square in the accent green, the badge the
// tray shows while connected. Painted at any size, so it stays sharp on every screen.
class AppLogo final {
public:
    AppLogo() = delete;

    static QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);
    static void paint(QPainter& painter, const QRect& square);
};

// The logo painted whenever it is shown, for a large one: held as a picture, it would cost its area in memory for as
// long as its page lives.
class AppLogoView final : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zelno
