#pragma once

#include "state/required_override.h"

#include <QPointF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// What happened to the window, as the window controller hears it.
enum class WindowEvent { close, focus, moved, resized, maximized, unmaximized };

// The part of one display that windows may use; either half may be unknown.
struct DisplayArea {
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
};

// The application's one desktop window and the displays it can be placed on.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Prepares the first showing; completes when the window is ready to be placed and shown.
    virtual QCoro::Task<> prepare(QSizeF size, bool centered, QSizeF minimumSize) = 0;
    // Shows the window; with `focus`, also gives it the keyboard focus.
    virtual void show(bool focus) = 0;
    virtual void hide() = 0;
    // Shows the window minimised, so the taskbar reaches it.
    virtual void minimise() = 0;
    virtual void maximise() = 0;
    virtual void setPosition(QPointF position) = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMaximized() const = 0;
    virtual QSizeF size() const = 0;
    virtual QPointF position() const = 0;
    // Closes the window for good.
    virtual void destroy() = 0;
    virtual std::vector<DisplayArea> displays() const = 0;
    // Every close, focus, move, resize and (un)maximise goes to `listener`. The close button only reports: the
    // window stays until the listener acts.
    virtual void setEventListener(std::function<void(WindowEvent)> listener) = 0;
};

// The app root overrides it with the desktop's window, tests with a fake.
inline const RequiredOverride<std::shared_ptr<WindowPort>> windowPortProvider("windowPortProvider");

} // namespace zelno
