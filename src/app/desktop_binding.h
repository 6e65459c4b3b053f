#pragma once

#include "app/app_binding.h"

#include <QPointer>
#include <memory>

class QApplication;

namespace zelno {

class DesktopSystemTray;
class DesktopWindow;
class LinkInbox;
class ProviderContainer;
class StartRefusalWindow;
class TerminationSignal;

// The start-up's view of the desktop: the main window holds the first frame (it is not shown before the root
// component is in it), the application object catches uncaught errors, and the desktop's window, tray, keychain and
// link launcher serve the ports, as do launch at login and the URL-scheme registration of the platform. A SIGTERM
// ends the app through its one exit path, like the tray's quit.
class DesktopBinding final : public AppBinding {
public:
    // Links from outside arrive in `links`.
    DesktopBinding(QApplication& application, std::shared_ptr<LinkInbox> links);
    ~DesktopBinding() override;

    void holdFirstFrame() override;
    void releaseFirstFrame() override;
    void installUncaughtErrorHook(UncaughtErrorHook hook) override;
    std::vector<Override> platformOverrides() override;
    void runApp(ProviderContainer& scope) override;
    // In the desktop's theme, before any other window.
    QCoro::Task<> refuseStart(StartRefusal refusal) override;

    // Brings the window to the front, as when another start of the app asked for it.
    void showWindow();

private:
    // Ends the app the way the tray's quit does; a request before the app runs waits for it, and one while a refused
    // start is shown closes that window.
    void terminate();

    QApplication& m_application;
    std::shared_ptr<DesktopWindow> m_window;
    std::shared_ptr<DesktopSystemTray> m_tray;
    std::shared_ptr<LinkInbox> m_links;
    ProviderContainer* m_scope = nullptr;
    bool m_terminationPending = false;
    QPointer<StartRefusalWindow> m_refusal;
    std::unique_ptr<TerminationSignal> m_termination;
};

} // namespace zelno
