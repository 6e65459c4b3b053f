#pragma once

#include "platform/app_exit_port.h"

namespace zelno {

// Leaves the process at once, without running its destructors: gRPC's threads may still be winding calls down, and
// tearing their state down under them can abort. Whatever must be written is on disk before this is called.
class ProcessExit final : public AppExitPort {
public:
    void leave(int code) override;
};

} // namespace zelno
