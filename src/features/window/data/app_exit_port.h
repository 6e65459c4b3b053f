#pragma once

#include "state/providers.h"

#include <memory>

namespace zelno {

// How the process ends once everything that must be written is on disk.
class AppExitPort {
public:
    virtual ~AppExitPort() = default;
    virtual void leave(int code) = 0;
};

QString textOf(const std::shared_ptr<AppExitPort>& exit);

// The app root overrides it with the process's own end, tests with a fake.
inline const auto appExitPortProvider =
    Provider<std::shared_ptr<AppExitPort>>("appExitPortProvider", [](Ref&) -> std::shared_ptr<AppExitPort> {
        throw std::logic_error("override appExitPortProvider");
    });

} // namespace zelno
