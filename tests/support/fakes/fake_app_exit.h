#pragma once

#include "platform/app_exit_port.h"

#include <functional>
#include <optional>

namespace zelno::test {

// Records the exit code instead of ending the test process; `onLeave` sees the moment it happens.
class FakeAppExit final : public AppExitPort {
public:
    void leave(int exitCode) override {
        code = exitCode;
        if (onLeave)
            onLeave();
    }

    std::optional<int> code;
    std::function<void()> onLeave;
};

} // namespace zelno::test
