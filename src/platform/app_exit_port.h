#pragma once

#include "state/required_override.h"

#include <memory>

namespace zelno {

// How the process ends once everything that must be written is on disk.
class AppExitPort {
public:
    virtual ~AppExitPort() = default;
    virtual void leave(int code) = 0;
};

// The app root overrides it with the process's own end, tests with a fake.
inline const RequiredOverride<std::shared_ptr<AppExitPort>> appExitPortProvider("appExitPortProvider");

} // namespace zelno
