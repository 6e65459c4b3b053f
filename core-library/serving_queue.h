#pragma once

#include <functional>
#include <grpcpp/completion_queue.h>
#include <memory>
#include <mutex>
#include <thread>

namespace zelno::corelib {

// An operation under way on a ServingQueue; the queue's thread hands it back once it completes.
class QueuedOperation {
public:
    virtual ~QueuedOperation() = default;
    // On the queue's thread, with the queue's verdict on the operation.
    virtual void completed(bool ok) = 0;
};

// The completion queue of the server's streams with the one thread that drains it, sleeping until gRPC has something.
// gRPC's callback interface would run its own threads instead, which wake every second even while nothing happens.
class ServingQueue final {
public:
    explicit ServingQueue(std::unique_ptr<grpc::ServerCompletionQueue> queue);
    // After the server's shutdown: takes no new call, lets every operation complete and ends the thread.
    ~ServingQueue();
    ServingQueue(const ServingQueue&) = delete;
    ServingQueue& operator=(const ServingQueue&) = delete;

    grpc::ServerCompletionQueue* get() const { return queue_.get(); }
    // Runs `start`, which starts one operation on this queue (asks for a call, writes, finishes, sets an alarm),
    // unless the queue is closing; whether it ran. gRPC aborts the process on an operation started on a queue already
    // shut down, and a completion being handled may start one at any moment.
    bool whileOpen(const std::function<void()>& start);

private:
    std::unique_ptr<grpc::ServerCompletionQueue> queue_;
    std::mutex mutex_;
    bool closing_ = false;
    std::thread drain_;
};

} // namespace zelno::corelib
