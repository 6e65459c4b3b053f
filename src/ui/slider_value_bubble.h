#pragma once

#include <QPointer>
#include <QWidget>

class QSlider;

namespace zelno {

// A bubble above a horizontal slider's handle showing the slider's value label while the slider is pressed or has
// the focus, as a slider of steps shows the stop it stands at. It floats in the slider's window, so it is not cut
// off at the slider's edge; it goes with the slider.
class SliderValueBubble final : public QWidget {
    Q_OBJECT

public:
    static SliderValueBubble* attach(QSlider* slider);

    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit SliderValueBubble(QSlider* slider);
    void follow();

    // Held as a widget: the bubble hears the slider's last events while it is torn down, when it is no longer a slider.
    QPointer<QWidget> m_slider;
    QString m_text;
};

} // namespace zelno
