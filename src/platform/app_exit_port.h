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

// The app root overrides it with the process's own end, tests with a fake.
inline const auto appExitPortProvider = requiredOverride<std::shared_ptr<AppExitPort>>("appExitPortProvider");

} // namespace zelno
