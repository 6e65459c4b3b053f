#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <grpcpp/support/status.h>
#include <mutex>
#include <optional>
#include <variant>

namespace zelno::standin {

// The values waiting for one open server stream, and how that stream ends once they are sent.
template <typename T> class StreamQueue final {
public:
    struct Timeout {};
    using Item = std::variant<T, grpc::Status, Timeout>;

    void push(T value) {
        {
            std::lock_guard lock(mutex_);
            if (end_) {
                return;
            }
            values_.push_back(std::move(value));
        }
        changed_.notify_all();
    }

    void close(grpc::Status status) {
        {
            std::lock_guard lock(mutex_);
            if (!end_) {
                end_ = std::move(status);
            }
        }
        changed_.notify_all();
    }

    // The next value, else the end status once every value went out, else Timeout after the wait.
    Item pop(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return !values_.empty() || end_; });
        if (!values_.empty()) {
            T value = std::move(values_.front());
            values_.pop_front();
            return value;
        }
        if (end_) {
            return *end_;
        }
        return Timeout{};
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> values_;
    std::optional<grpc::Status> end_;
};

} // namespace zelno::standin
