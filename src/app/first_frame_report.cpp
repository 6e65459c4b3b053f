/*
 * An event filter on the window waits for the first paint event, writes one line and then retires,
 * so later paints pass it by.
 */
#include "app/first_frame_report.h"

#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace zelno {

void FirstFrameReport::watch(QWidget& window) {
    if (qEnvironmentVariableIsEmpty(variable))
        return;
    window.installEventFilter(new FirstFrameReport(&window));
}

bool FirstFrameReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        std::fputs("first frame\n", stdout);
        std::fflush(stdout);
        watched->removeEventFilter(this);
        // Deferred, because the filter is still running its own handler here.
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelno

#include "moc_first_frame_report.cpp"
