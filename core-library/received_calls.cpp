/*
 * Keeps a locked record of received calls and the latest setup, handing out copies so that readers
 * hold no lock.
 */
#include "received_calls.h"

namespace zelno::corelib {

void ReceivedCalls::record(std::string_view method) {
    record(method, [](qstandin::Received&) {});
}

void ReceivedCalls::recordSetup(const qstandin::SetupRecord& setup) {
    std::lock_guard lock(mutex_);
    *received_.mutable_setup() = setup;
}

qstandin::Received ReceivedCalls::snapshot() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void ReceivedCalls::clear() {
    std::lock_guard lock(mutex_);
    // Remembered separately, because `mutable_setup()` would create a record where there was none.
    const bool hadSetup = received_.has_setup();
    const auto setup = received_.setup();
    received_.Clear();
    if (hadSetup) {
        *received_.mutable_setup() = setup;
    }
}

} // namespace zelno::corelib
