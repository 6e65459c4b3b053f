#include "features/window/view/desktop_window.h"

namespace zelno {

DesktopWindow::DesktopWindow()
    : m_window(std::make_unique<QMainWindow>()) {
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Zel VPN"));
}

DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::holdFirstFrame() {
    m_held = true;
}

void DesktopWindow::setContent(QWidget* content) {
    m_window->setCentralWidget(content);
}

void DesktopWindow::releaseFirstFrame() {
    if (!m_held)
        return;
    m_held = false;
    apply();
}

void DesktopWindow::initialise() {
    m_window->setMinimumSize(minimumSize);
    m_window->resize(defaultSize);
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

bool DesktopWindow::isVisible() const {
    if (m_held)
        return m_wanted != Visibility::hidden;
    return m_window->isVisible() && !m_window->isMinimized();
}

void DesktopWindow::apply() {
    if (m_held)
        return;
    switch (m_wanted) {
    case Visibility::hidden:
        m_window->hide();
        break;
    case Visibility::shown:
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, !m_focus);
        m_window->showNormal();
        if (m_focus) {
            m_window->raise();
            m_window->activateWindow();
        }
        break;
    case Visibility::minimised:
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m_window->showMinimized();
        break;
    }
}

} // namespace zelno
