/*
 * Wraps event delivery so that an exception from a handler reaches the hook; until a hook is set,
 * events are delivered without the catch.
 */
#include "app/zelno_application.h"

namespace zelno {

ZelnoApplication::ZelnoApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

void ZelnoApplication::setUncaughtErrorHook(AppBinding::UncaughtErrorHook hook) {
    m_hook = std::move(hook);
}

bool ZelnoApplication::notify(QObject* receiver, QEvent* event) {
    if (!m_hook)
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The handler was cut short, so the event is reported as not handled.
        m_hook(std::current_exception(), {});
        return false;
    }
}

} // namespace zelno

#include "moc_zelno_application.cpp"
