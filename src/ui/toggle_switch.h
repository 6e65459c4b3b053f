#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace zelno {

// An on/off switch: a rounded track with a round thumb that slides to the end when on. Its colours come from the
// theme's stylesheet.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor thumbOn MEMBER m_thumbOn)
    Q_PROPERTY(QColor thumbOff MEMBER m_thumbOff)
    Q_PROPERTY(QColor trackOn MEMBER m_trackOn)
    Q_PROPERTY(QColor trackOff MEMBER m_trackOff)
    Q_PROPERTY(QColor trackOutline MEMBER m_trackOutline)
    Q_PROPERTY(QColor thumbDisabled MEMBER m_thumbDisabled)

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {52, 32}; }
    // Shows `on` without an animation and without emitting toggled().
    void showState(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;

private:
    void slideTo(bool on);

    QColor m_thumbOn;
    QColor m_thumbOff;
    QColor m_trackOn;
    QColor m_trackOff;
    QColor m_trackOutline;
    QColor m_thumbDisabled;
    // 0 off, 1 on.
    qreal m_position = 0;
    QVariantAnimation m_slide;
};

} // namespace zelno
