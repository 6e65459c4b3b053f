#pragma once

#include "stream_queue.h"

#include <chrono>
#include <functional>
#include <grpcpp/alarm.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>
#include <memory>
#include <mutex>
#include <optional>

namespace zelno::standin {

// How a server stream opens: after a pause, and then either on or ended at once with a failure.
struct StreamOpening {
    std::chrono::milliseconds delay{0};
    std::optional<grpc::Status> failure;
};

// Writes a queue's values to one server stream until the queue ends or the client leaves. Nothing runs while nothing
// happens: a push, the queue's end, a finished write, the client's cancellation or the end of the opening pause each
// wake it once. It owns itself from serve() until the library is done with the call. It writes serialized messages, so
// that the service reads the request itself and refuses an unreadable one as the blocking calls do.
template <typename T>
class StreamWriter final : public grpc::ServerWriteReactor<grpc::ByteBuffer>,
                           public std::enable_shared_from_this<StreamWriter<T>> {
public:
    // Opens the queue once the stream goes on.
    using Subscribe = std::function<std::shared_ptr<StreamQueue<T>>()>;
    // Whether a value goes out; the others are skipped.
    using Keep = std::function<bool(const T&)>;

    // `opened` runs once the pause is over, after the subscription when the stream goes on.
    static grpc::ServerWriteReactor<grpc::ByteBuffer>* serve(StreamOpening opening, Subscribe subscribe,
                                                             std::function<void()> opened, Keep keep = {}) {
        const auto writer =
            std::shared_ptr<StreamWriter>(new StreamWriter(std::move(subscribe), std::move(opened), std::move(keep)));
        writer->self_ = writer;
        if (opening.delay.count() > 0) {
            writer->pausing_ = true;
            writer->pause_.Set(
                std::chrono::system_clock::now() + opening.delay,
                [writer, failure = std::move(opening.failure)](bool elapsed) { writer->open(elapsed, failure); });
        } else {
            writer->open(true, opening.failure);
        }
        return writer.get();
    }

    // Ends the call at once with the failure.
    static grpc::ServerWriteReactor<grpc::ByteBuffer>* refuse(grpc::Status failure) {
        return serve(StreamOpening{.delay = std::chrono::milliseconds(0), .failure = std::move(failure)}, {}, [] {});
    }

    void OnWriteDone(bool ok) override {
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
            cancelled_ = cancelled_ || !ok;
        }
        next();
    }

    void OnCancel() override {
        bool pausing = false;
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            pausing = pausing_;
        }
        if (pausing) {
            pause_.Cancel();
        }
        next();
    }

    void OnDone() override {
        std::shared_ptr<StreamQueue<T>> queue;
        {
            std::lock_guard lock(mutex_);
            queue = queue_;
        }
        if (queue) {
            queue->setWaker(nullptr);
        }
        // May end this object: nothing after it.
        self_.reset();
    }

private:
    StreamWriter(Subscribe subscribe, std::function<void()> opened, Keep keep)
        : subscribe_(std::move(subscribe))
        , opened_(std::move(opened))
        , keep_(std::move(keep)) {}

    void open(bool onTime, const std::optional<grpc::Status>& failure) {
        if (!onTime) {
            finish(grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled"));
            return;
        }
        if (failure) {
            opened_();
            finish(*failure);
            return;
        }
        auto queue = subscribe_();
        opened_();
        queue->setWaker([weak = this->weak_from_this()] {
            if (const auto writer = weak.lock()) {
                writer->next();
            }
        });
        {
            std::lock_guard lock(mutex_);
            pausing_ = false;
            queue_ = std::move(queue);
        }
        next();
    }

    // Starts the next write, or ends the call, unless a write is under way.
    void next() {
        std::optional<grpc::Status> end;
        {
            std::lock_guard lock(mutex_);
            if (finished_ || writing_ || !queue_) {
                return;
            }
            if (cancelled_) {
                end = grpc::Status::CANCELLED;
            }
            while (!end) {
                auto item = queue_->tryPop();
                if (!item) {
                    return;
                }
                if (auto* value = std::get_if<T>(&*item)) {
                    bool own = false;
                    current_.Clear();
                    if ((!keep_ || keep_(*value)) &&
                        grpc::SerializationTraits<T>::Serialize(*value, &current_, &own).ok()) {
                        writing_ = true;
                        break;
                    }
                } else if (auto* status = std::get_if<grpc::Status>(&*item)) {
                    end = *status;
                }
            }
            finished_ = end.has_value();
        }
        // Outside the lock: the library may call back on this thread.
        if (end) {
            this->Finish(*end);
        } else {
            this->StartWrite(&current_);
        }
    }

    void finish(const grpc::Status& status) {
        {
            std::lock_guard lock(mutex_);
            if (finished_) {
                return;
            }
            finished_ = true;
            pausing_ = false;
        }
        this->Finish(status);
    }

    const Subscribe subscribe_;
    const std::function<void()> opened_;
    const Keep keep_;
    grpc::Alarm pause_;
    std::mutex mutex_;
    std::shared_ptr<StreamQueue<T>> queue_;
    grpc::ByteBuffer current_;
    bool pausing_ = false;
    bool writing_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    std::shared_ptr<StreamWriter> self_;
};

} // namespace zelno::standin
