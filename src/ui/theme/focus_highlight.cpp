/*
 * Remembers whether the keyboard or a pointer was used last and writes that onto the focused
 * widget as a property. A change of input re-marks the widget that already has the focus; FocusIn
 * marks the ones that get it later.
 */
#include "ui/theme/focus_highlight.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace zelno {

bool FocusHighlight::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        switchTo(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        switchTo(false);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType())
            mark(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    // The event is only observed and goes on to its receiver.
    return false;
}

void FocusHighlight::switchTo(bool keyboard) {
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    if (QWidget* focused = QApplication::focusWidget())
        mark(focused);
}

void FocusHighlight::mark(QWidget* widget) {
    // An unset property also reads false, so isValid makes sure the first mark is written.
    if (widget->property(property).toBool() == m_keyboard && widget->property(property).isValid())
        return;
    widget->setProperty(property, m_keyboard);
    // Property selectors are matched at polish time.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace zelno

#include "moc_focus_highlight.cpp"
