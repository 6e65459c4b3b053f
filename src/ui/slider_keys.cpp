/*
 * Filters a slider's key presses so that the vertical arrows move the focus along the window's
 * focus chain instead of changing the value.
 */
#include "ui/slider_keys.h"

#include <QKeyEvent>
#include <QSlider>

namespace zelno {

SliderKeys::SliderKeys(QSlider* slider, Up up)
    : QObject(slider)
    , m_up(up) {}

void SliderKeys::install(QSlider* slider, Up up) {
    // The slider is the filter's parent and deletes it.
    slider->installEventFilter(new SliderKeys(slider, up));
}

bool SliderKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (key == Qt::Key_Up && m_up == Up::staysPut)
        return true;
    auto* slider = static_cast<QWidget*>(watched);
    const auto step = [key](QWidget* from) {
        return key == Qt::Key_Up ? from->previousInFocusChain() : from->nextInFocusChain();
    };
    QWidget* target = step(slider);
    // Skips hidden, disabled and non-Tab widgets. If none qualifies, the walk comes round to the
    // slider, which keeps the focus.
    while (target && target != slider &&
           !(target->isVisible() && target->isEnabled() && (target->focusPolicy() & Qt::TabFocus)))
        target = step(target);
    if (target)
        target->setFocus(key == Qt::Key_Up ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

} // namespace zelno

#include "moc_slider_keys.cpp"
