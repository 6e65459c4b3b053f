#pragma once

#include "state/providers.h"

#include <memory>

namespace zelno {

// The application's one desktop window.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Prepares the window for its first showing.
    virtual void initialise() = 0;
    // Shows the window; with `focus`, also gives it the keyboard focus.
    virtual void show(bool focus) = 0;
    virtual void hide() = 0;
    // Shows the window minimised, so the taskbar reaches it.
    virtual void minimise() = 0;
    virtual bool isVisible() const = 0;
};

QString textOf(const std::shared_ptr<WindowPort>& window);

// The app root overrides it with the desktop's window, tests with a fake.
inline const auto windowPortProvider =
    Provider<std::shared_ptr<WindowPort>>("windowPortProvider", [](Ref&) -> std::shared_ptr<WindowPort> {
        throw std::logic_error("override windowPortProvider");
    });

} // namespace zelno
