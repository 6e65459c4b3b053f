#pragma once

#include "app/start_refusal.h"
#include "state/provider_container.h"

#include <QString>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// What the start-up needs of the toolkit it runs in: the held first frame, the hook for uncaught errors, the
// platform's ports and a place for the root component. The desktop binds it to the main window; tests to fakes.
class AppBinding {
public:
    using UncaughtErrorHook = std::function<bool(std::exception_ptr error, const QString& stackTrace)>;

    virtual ~AppBinding() = default;

    // From now on nothing of the application is drawn until releaseFirstFrame.
    virtual void holdFirstFrame() = 0;
    // Lets the first frame be drawn; does nothing when no frame is held.
    virtual void releaseFirstFrame() = 0;
    // Errors that nothing caught on their way up (a failed event handler, a failed start-up) go to `hook`.
    virtual void installUncaughtErrorHook(UncaughtErrorHook hook) = 0;
    // The platform's implementations of the ports (window, tray, secret store, link launcher).
    virtual std::vector<Override> platformOverrides() = 0;
    // Builds the root component inside `scope`.
    virtual void runApp(ProviderContainer& scope) = 0;
    // Tells why the app does not start, in a window of its own, as none other exists; completes once it is closed.
    virtual QCoro::Task<> refuseStart(StartRefusal refusal) = 0;
};

} // namespace zelno
