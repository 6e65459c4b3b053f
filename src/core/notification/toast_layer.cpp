/*
 * Keeps the list of shown toasts with one close timer per id, and publishes the whole list after
 * each change. Toasts leave through dismiss, which the timers also call, or all together through
 * dismissAll.
 */
#include "core/notification/toast_layer.h"

#include <algorithm>

namespace zelno {

ToastLayer::ToastLayer()
    : m_subject(std::vector<Toast>{}) {}

Toast ToastLayer::show(QString message, NotificationType type, Millis duration, ToastPlacement placement,
                       QString icon) {
    Toast toast{++m_lastId, std::move(message), type, duration, placement, std::move(icon)};
    m_toasts.push_back(toast);
    const quint64 id = toast.id;
    // The timer captures the id, since positions in the list shift as other toasts go.
    m_closeTimers.insert_or_assign(id, Scheduler::current().schedule(duration, [this, id] { dismiss(id); }));
    publish();
    return toast;
}

void ToastLayer::dismiss(quint64 id) {
    const auto found = std::ranges::find(m_toasts, id, &Toast::id);
    // An id that is already gone changes nothing and publishes nothing.
    if (found == m_toasts.end())
        return;
    m_toasts.erase(found);
    m_closeTimers.erase(id);
    publish();
}

void ToastLayer::dismissAll() {
    if (m_toasts.empty())
        return;
    m_toasts.clear();
    m_closeTimers.clear();
    publish();
}

void ToastLayer::publish() {
    m_subject.add(m_toasts);
}

} // namespace zelno
