/*
 * Implements the window port on a QMainWindow. show(), hide() and minimise() record the wanted
 * visibility and leave the work to apply(), which does nothing while the first frame is held or
 * after destroy(). releaseFirstFrame() then applies the last recorded wish. In the other
 * direction, an event filter on the window translates Qt events for the one registered listener.
 */
#include "features/window/view/desktop_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace zelno {

namespace {

// Turns the window's own events into window events; the close button only reports.
class WindowEventFilter final : public QObject {
public:
    WindowEventFilter(QMainWindow& window, std::function<void(WindowEvent)> listener)
        : m_window(window)
        , m_listener(std::move(listener)) {}

protected:
    // Close is the one event swallowed here. For the others false is returned, so the window still
    // handles them itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // Ignoring the event tells Qt that the close was refused, and returning true keeps it
            // from the window's own handler. The window stays open until the listener's side acts.
            event->ignore();
            m_listener(WindowEvent::close);
            return true;
        case QEvent::Move:
            // A minimised window's place means nothing; the compositor of a Wayland session does not tell it.
            if (m_window.isVisible() && !m_window.isMinimized() && !isWayland())
                m_listener(WindowEvent::moved);
            break;
        case QEvent::Resize:
            if (m_window.isVisible() && !m_window.isMinimized())
                m_listener(WindowEvent::resized);
            break;
        case QEvent::WindowStateChange: {
            // Other state changes, such as minimising, raise this event too. Comparing the old
            // flag with the current one reports only a real change of the maximised state.
            const bool wasMaximized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized;
            if (m_window.isMaximized() != wasMaximized)
                m_listener(m_window.isMaximized() ? WindowEvent::maximized : WindowEvent::unmaximized);
            break;
        }
        case QEvent::WindowActivate:
            m_listener(WindowEvent::focus);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Matches by prefix because Qt has several Wayland platform names, such as "wayland" and
    // "wayland-egl".
    static bool isWayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

    QMainWindow& m_window;
    std::function<void(WindowEvent)> m_listener;
};

} // namespace

DesktopWindow::DesktopWindow()
    : m_window(std::make_unique<QMainWindow>()) {
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Zel VPN"));
    m_window->resize(defaultSize);
}

DesktopWindow::~DesktopWindow() {
    // The filter refers to the window, so it is detached first. Being declared after the window,
    // it is also destroyed before it.
    if (m_events)
        m_window->removeEventFilter(m_events.get());
}

void DesktopWindow::holdFirstFrame() {
    m_held = true;
}

void DesktopWindow::setContent(QWidget* content) {
    // QMainWindow takes ownership of the widget and deletes the one it replaces.
    m_window->setCentralWidget(content);
}

void DesktopWindow::releaseFirstFrame() {
    // Without a hold there is nothing to release, so a repeated call does not raise or focus the
    // window again.
    if (!m_held)
        return;
    // Must be cleared before apply(), which returns at once while the frame is held.
    m_held = false;
    apply();
}

QCoro::Task<> DesktopWindow::prepare(QSizeF size, bool centered, QSizeF minimumSize) {
    m_window->setMinimumSize(minimumSize.toSize());
    // Each side is raised to the minimum on its own: a stored 300 x 700 with a minimum of 368 x
    // 568 becomes 368 x 700.
    m_window->resize(size.toSize().expandedTo(minimumSize.toSize()));
    if (centered) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Uses the size just set, so the resize has to come first. An 868 x 668 window on a
            // 1920 x 1040 area at the origin lands at 526, 186. Without a primary screen the
            // position is left alone.
            QRect frame(QPoint(), m_window->size());
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    co_return;
}

void DesktopWindow::show(bool focus) {
    m_wanted = Visibility::shown;
    m_focus = focus;
    apply();
}

void DesktopWindow::hide() {
    m_wanted = Visibility::hidden;
    apply();
}

void DesktopWindow::minimise() {
    m_wanted = Visibility::minimised;
    apply();
}

void DesktopWindow::maximise() {
    // Adds the flag to the current state without showing anything; on a hidden window Qt applies
    // it at the next show.
    m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void DesktopWindow::setPosition(QPointF position) {
    m_window->move(position.toPoint());
}

bool DesktopWindow::isVisible() const {
    // While the frame is held the real window is not up yet, so the answer comes from the recorded
    // wish.
    if (m_held)
        return m_wanted != Visibility::hidden;
    return m_window->isVisible() && !m_window->isMinimized();
}

bool DesktopWindow::isMaximized() const {
    return m_window->windowState() & Qt::WindowMaximized;
}

QSizeF DesktopWindow::size() const {
    return QSizeF(m_window->size());
}

QPointF DesktopWindow::position() const {
    // pos() includes the window frame, as does move() in setPosition(), so storing and restoring
    // does not shift the window by its title bar.
    return QPointF(m_window->pos());
}

void DesktopWindow::destroy() {
    // The QMainWindow object lives on until the destructor; the flag keeps a late show() from
    // bringing it back.
    m_destroyed = true;
    m_window->hide();
}

std::vector<DisplayArea> DesktopWindow::displays() const {
    std::vector<DisplayArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The available geometry leaves out taskbars and docks, so a window under one of them is
        // not taken as visible.
        const QRect visible = screen->availableGeometry();
        areas.push_back({QPointF(visible.topLeft()), QSizeF(visible.size())});
    }
    return areas;
}

void DesktopWindow::setEventListener(std::function<void(WindowEvent)> listener) {
    // One listener at a time: the old filter is detached before the assignment below destroys it.
    if (m_events)
        m_window->removeEventFilter(m_events.get());
    m_events = std::make_unique<WindowEventFilter>(*m_window, std::move(listener));
    m_window->installEventFilter(m_events.get());
}

void DesktopWindow::apply() {
    if (m_held || m_destroyed)
        return;
    switch (m_wanted) {
    case Visibility::hidden:
        m_window->hide();
        break;
    case Visibility::shown: {
        // Set before showing, because Qt consults the attribute at that moment to decide on
        // activation.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, !m_focus);
        const bool maximized = isMaximized();
        // Only the minimised flag is dropped, so a window minimised from the maximised state comes
        // back maximised.
        if (m_window->isMinimized())
            m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized));
        if (maximized)
            m_window->showMaximized();
        else
            m_window->show();
        if (m_focus) {
            m_window->raise();
            m_window->activateWindow();
        }
        break;
    }
    case Visibility::minimised:
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m_window->showMinimized();
        break;
    }
}

} // namespace zelno
