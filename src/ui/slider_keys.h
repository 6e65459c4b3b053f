#pragma once

#include <QObject>

class QSlider;

namespace zelno {

// The vertical arrows on a horizontal slider, which Qt would take as steps of its value: Down moves the focus on to
// the next control, Up back to the previous one or, where Up must do nothing, nowhere.
class SliderKeys final : public QObject {
    Q_OBJECT

public:
    enum class Up { movesBack, staysPut };

    // Lives as long as the slider.
    static void install(QSlider* slider, Up up);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SliderKeys(QSlider* slider, Up up);

    Up m_up;
};

} // namespace zelno
