#pragma once

#include <functional>
#include <map>
#include <mutex>

namespace zelno::corelib {

// Lets one writer at a time through among the streams that share it. Their values are large and made when a stream
// takes them: written one after the other, only one of them is made and on its way at any time.
class WriteGate final {
public:
    // Whether `writer` may write now (it keeps the gate until it leaves); else `wake` runs once the gate is free.
    bool enter(const void* writer, std::function<void()> wake) {
        std::lock_guard lock(mutex_);
        if (holder_ == nullptr || holder_ == writer) {
            holder_ = writer;
            return true;
        }
        waiting_.insert_or_assign(writer, std::move(wake));
        return false;
    }

    // Frees the gate that `writer` holds and wakes those that waited, outside the gate's lock.
    void leave(const void* writer) {
        std::map<const void*, std::function<void()>> woken;
        {
            std::lock_guard lock(mutex_);
            if (holder_ != writer) {
                return;
            }
            holder_ = nullptr;
            woken.swap(waiting_);
        }
        for (auto& [waiter, wake] : woken) {
            wake();
        }
    }

private:
    std::mutex mutex_;
    const void* holder_ = nullptr;
    std::map<const void*, std::function<void()>> waiting_;
};

} // namespace zelno::corelib
