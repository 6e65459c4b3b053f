#pragma once

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Lets one action run at a time: while an action it started is still running, a new one is dropped.
class SingleCall final {
public:
    // Starts `action` and returns at once, or runs `onBusy` instead while an earlier action still runs. The guard
    // is free again however the action ends.
    void run(std::function<QCoro::Task<>()> action, const std::function<void()>& onBusy);
    bool isBusy() const { return *m_busy; }

private:
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};

} // namespace zelno
