#pragma once

#include "stream_queue.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace zelno::corelib {

// Hands every published value to each open stream of one kind; for a stream of states, only the latest value that
// waits.
template <typename T> class Broadcast final {
public:
    using Queue = StreamQueue<T>;

    explicit Broadcast(bool latestOnly = false)
        : latestOnly_(latestOnly) {}

    // The first values reach the new queue before any value published after this call.
    std::shared_ptr<Queue> subscribe(std::vector<T> first = {}) {
        auto queue = std::make_shared<Queue>(latestOnly_);
        for (auto& value : first) {
            queue->push(std::move(value));
        }
        std::lock_guard lock(mutex_);
        prune();
        queues_.push_back(queue);
        return queue;
    }

    void publish(const T& value) {
        std::lock_guard lock(mutex_);
        prune();
        for (const auto& weak : queues_) {
            if (auto queue = weak.lock()) {
                queue->push(value);
            }
        }
    }

    // Whether any stream still listens.
    bool listened() {
        std::lock_guard lock(mutex_);
        prune();
        return !queues_.empty();
    }

    void closeAll(const grpc::Status& status) {
        std::lock_guard lock(mutex_);
        for (const auto& weak : queues_) {
            if (auto queue = weak.lock()) {
                queue->close(status);
            }
        }
        queues_.clear();
    }

private:
    void prune() {
        std::erase_if(queues_, [](const auto& weak) { return weak.expired(); });
    }

    const bool latestOnly_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<Queue>> queues_;
};

} // namespace zelno::corelib
