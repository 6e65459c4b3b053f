#pragma once

#include "test_control.pb.h"

#include <mutex>
#include <string_view>

namespace zelno::corelib {

// What the core received, for tests to read back through the control service.
class ReceivedCalls final {
public:
    void record(std::string_view method);
    // Records the call and lets keep store its request.
    template <typename Keep> void record(std::string_view method, Keep&& keep) {
        std::lock_guard lock(mutex_);
        received_.add_calls(std::string(method));
        keep(received_);
    }
    void recordSetup(const qstandin::SetupRecord& setup);
    qstandin::Received snapshot() const;
    // Forgets the calls; the setup record stays, since nothing calls setup again on a serving core.
    void clear();

private:
    mutable std::mutex mutex_;
    qstandin::Received received_;
};

} // namespace zelno::corelib
