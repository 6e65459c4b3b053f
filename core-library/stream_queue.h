#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <grpcpp/support/status.h>
#include <mutex>
#include <optional>
#include <variant>

namespace zelno::corelib {

// The values waiting for one open server stream, and how that stream ends once they are sent. A queue of states keeps
// only the latest value waiting: each replaces the one before it that was not taken yet.
template <typename T> class StreamQueue final {
public:
    struct Timeout {};
    using Item = std::variant<T, grpc::Status, Timeout>;

    explicit StreamQueue(bool latestOnly = false)
        : latestOnly_(latestOnly) {}

    void push(T value) {
        std::function<void()> waker;
        {
            std::lock_guard lock(mutex_);
            if (end_) {
                return;
            }
            if (latestOnly_) {
                values_.clear();
            }
            values_.push_back(std::move(value));
            waker = waker_;
        }
        changed_.notify_all();
        wake(waker);
    }

    void close(grpc::Status status) {
        std::function<void()> waker;
        {
            std::lock_guard lock(mutex_);
            if (!end_) {
                end_ = std::move(status);
            }
            waker = waker_;
        }
        changed_.notify_all();
        wake(waker);
    }

    // Called without the queue's lock after each push and close, on the thread that made it. A call already under
    // way may still run once the waker is replaced.
    void setWaker(std::function<void()> waker) {
        std::lock_guard lock(mutex_);
        waker_ = std::move(waker);
    }

    // Whether a value waits to be taken.
    bool hasValue() {
        std::lock_guard lock(mutex_);
        return !values_.empty();
    }

    // The next value, else the end status once every value went out, else nothing; never waits.
    std::optional<Item> tryPop() {
        std::lock_guard lock(mutex_);
        return takeLocked();
    }

    // The next value, else the end status once every value went out, else Timeout after the wait.
    Item pop(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return !values_.empty() || end_; });
        return takeLocked().value_or(Timeout{});
    }

private:
    std::optional<Item> takeLocked() {
        if (!values_.empty()) {
            T value = std::move(values_.front());
            values_.pop_front();
            return value;
        }
        if (end_) {
            return *end_;
        }
        return std::nullopt;
    }

    static void wake(const std::function<void()>& waker) {
        if (waker) {
            waker();
        }
    }

    const bool latestOnly_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> values_;
    std::optional<grpc::Status> end_;
    std::function<void()> waker_;
};

} // namespace zelno::corelib
