#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

namespace zelno {

// A picture of a widget as it was, laid over it and faded out: what changes under it at once (a new theme) seems to
// change over the fade, the old look giving way to the new. Clicks go through it to the widget; it goes away when the
// fade ends or the widget's size changes.
class SnapshotFade final : public QWidget {
    Q_OBJECT

public:
    // Lays the picture of `host` as it is now over it, fading for `duration`; none when `host` is not on screen. A
    // fade already over `host` is in the picture, and gives way to the new one.
    static SnapshotFade* cover(QWidget* host, std::chrono::milliseconds duration);

    // How much of the old look shows: 1 at the start, falling to 0.
    qreal opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnapshotFade(QWidget* host, QPixmap picture, std::chrono::milliseconds duration);

    QPixmap m_picture;
    QVariantAnimation m_fade;
};

} // namespace zelno
