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
        // A call asked for from now on could complete on a queue already shut down.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queue_->Shutdown();
    drain_.join();
}

bool ServingQueue::whileOpen(const std::function<void()>& ask) {
    std::lock_guard lock(mutex_);
    if (closing_) {
        return false;
    }
    ask();
    return true;
}

} // namespace zelno::corelib
