#pragma once

#include "core/notification/toast.h"
#include "state/behavior_subject.h"

#include <map>
#include <vector>

namespace zelno {

// The toasts on screen, in the order they were shown. Each closes by itself once its duration has passed (timed on
// the current Scheduler); the toast overlay draws what is listed here and nothing else.
class ToastLayer final {
public:
    ToastLayer();
    ToastLayer(const ToastLayer&) = delete;
    ToastLayer& operator=(const ToastLayer&) = delete;

    // Adds a toast beside those already shown.
    Toast show(QString message, NotificationType type, Millis duration, ToastPlacement placement, QString icon = {});
    void dismiss(quint64 id);
    void dismissAll();

    const std::vector<Toast>& toasts() const { return m_toasts; }
    // The toasts on screen now, then after every change.
    Stream<std::vector<Toast>> changes() const { return m_subject.stream(); }

private:
    void publish();

    std::vector<Toast> m_toasts;
    std::map<quint64, Timer> m_closeTimers;
    quint64 m_lastId = 0;
    BehaviorSubject<std::vector<Toast>> m_subject;
};

} // namespace zelno
