#include "ui/looping_phase.h"

#include <QEvent>
#include <QWidget>

namespace zelno {

LoopingPhase::LoopingPhase(QWidget* widget, std::chrono::milliseconds period, std::chrono::milliseconds frame)
    : QObject(widget)
    , m_widget(widget)
    , m_period(period) {
    m_ticks.setInterval(frame);
    connect(&m_ticks, &QTimer::timeout, this, [this] {
        m_widget->update();
        emit advanced();
    });
    widget->installEventFilter(this);
}

void LoopingPhase::setWanted(bool wanted) {
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    follow();
}

qreal LoopingPhase::value() const {
    if (!m_ticks.isActive() || m_period.count() <= 0)
        return 0;
    return static_cast<qreal>(m_since.elapsed() % m_period.count()) / static_cast<qreal>(m_period.count());
}

bool LoopingPhase::eventFilter(QObject* watched, QEvent* event) {
    // Minimising a window sends its widgets spontaneous hide events, and restoring it show events.
    if (watched == m_widget && event->type() == QEvent::Hide)
        m_ticks.stop();
    else if (watched == m_widget && event->type() == QEvent::Show)
        follow();
    return false;
}

void LoopingPhase::follow() {
    // A widget still counts as visible in a minimised window, so the window's state is asked too.
    const bool shown = m_widget->isVisible() && !m_widget->window()->isMinimized();
    if (m_wanted && shown) {
        if (!m_ticks.isActive()) {
            m_since.start();
            m_ticks.start();
        }
    } else {
        m_ticks.stop();
    }
}

} // namespace zelno

#include "moc_looping_phase.cpp"
