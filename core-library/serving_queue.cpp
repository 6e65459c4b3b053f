#include "serving_queue.h"

#include <pthread.h>

namespace zelno::corelib {

ServingQueue::ServingQueue(std::unique_ptr<grpc::ServerCompletionQueue> queue)
    : queue_(std::move(queue))
    , drain_([this] {
        pthread_setname_np(pthread_self(), "core-streams");
        void* tag = nullptr;
        bool ok = false;
        while (queue_->Next(&tag, &ok)) {
            static_cast<QueuedOperation*>(tag)->completed(ok);
        }
    }) {}

ServingQueue::~ServingQueue() {
    {
        // Every operation starts under this lock, so none starts once the queue is shut down; those already started
        // still complete and are drained.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queue_->Shutdown();
    drain_.join();
}

bool ServingQueue::whileOpen(const std::function<void()>& start) {
    std::lock_guard lock(mutex_);
    if (closing_) {
        return false;
    }
    start();
    return true;
}

} // namespace zelno::corelib
