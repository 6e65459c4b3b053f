#pragma once

#include "state/providers.h"

#include <functional>
#include <memory>

namespace zelno {

// The desktop's tray icon.
class SystemTrayPort {
public:
    virtual ~SystemTrayPort() = default;

    // Whether this desktop shows tray icons at all.
    virtual bool isAvailable() const = 0;
    // Puts the icon in the tray with `toolTip`; `onActivated` runs when the icon is pressed with the primary button.
    virtual void show(const QString& toolTip, std::function<void()> onActivated) = 0;
};

QString textOf(const std::shared_ptr<SystemTrayPort>& tray);

// The app root overrides it with the desktop's tray, tests with a fake.
inline const auto systemTrayPortProvider =
    Provider<std::shared_ptr<SystemTrayPort>>("systemTrayPortProvider", [](Ref&) -> std::shared_ptr<SystemTrayPort> {
        throw std::logic_error("override systemTrayPortProvider");
    });

} // namespace zelno
