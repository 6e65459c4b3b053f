#pragma once

#include "serving_queue.h"
#include "stream_queue.h"
#include "write_gate.h"

#include <chrono>
#include <functional>
#include <grpcpp/alarm.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/server_context.h>
#include <grpcpp/support/async_stream.h>
#include <grpcpp/support/byte_buffer.h>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zelno::corelib {

// How a server stream opens: after a pause, and then either on or ended at once with a failure.
struct StreamOpening {
    std::chrono::milliseconds delay{0};
    std::optional<grpc::Status> failure;
};

// Writes a queue's values to one server stream until the queue ends or the client leaves. Nothing runs while nothing
// happens: the call's arrival, a push, the queue's end, a finished write, the end of the call or of the opening pause
// each wake it once. It owns itself from the moment it waits for its call until gRPC is done with every operation it
// started. It writes serialized messages, so that the service reads the request itself and refuses an unreadable one
// as the blocking calls do.
template <typename T> class StreamWriter final : public std::enable_shared_from_this<StreamWriter<T>> {
public:
    // Opens the queue once the stream goes on.
    using Subscribe = std::function<std::shared_ptr<StreamQueue<T>>()>;
    // Whether a value goes out; the others are skipped.
    using Keep = std::function<bool(const T&)>;
    // How one call is served: `opened` runs once the pause is over, after the subscription when the stream goes on.
    // With a gate, each value is taken and written only while this stream holds it.
    struct Plan {
        StreamOpening opening{};
        Subscribe subscribe{};
        std::function<void()> opened{};
        Keep keep{};
        std::shared_ptr<WriteGate> gate{};
    };
    // The plan for a call, from its request.
    using Answer = std::function<Plan(const grpc::ByteBuffer& request)>;
    // Asks the server for the next call of one method: the service's Request method bound to it.
    using Ask = std::function<void(grpc::ServerContext*, grpc::ByteBuffer*, grpc::ServerAsyncWriter<grpc::ByteBuffer>*,
                                   grpc::ServerCompletionQueue*, void*)>;

    // Ends the call at once with the failure.
    static Plan refusal(grpc::Status failure) {
        return Plan{.opening = StreamOpening{.failure = std::move(failure)}, .opened = [] {}};
    }

    // Waits on `queue` for the next call that `ask` asks for; serves it as `answer` says and waits for the one after.
    static void await(Ask ask, Answer answer, ServingQueue& queue) {
        const auto writer = std::shared_ptr<StreamWriter>(new StreamWriter(std::move(ask), std::move(answer), queue));
        writer->self_ = writer;
        writer->context_.AsyncNotifyWhenDone(&writer->done_);
        const bool asked = queue.whileOpen([&writer] {
            writer->ask_(&writer->context_, &writer->request_, &writer->writer_, writer->serving_.get(),
                         &writer->arrived_);
        });
        if (!asked) {
            writer->self_.reset();
        }
    }

private:
    // One kind of operation's completion.
    struct Event final : QueuedOperation {
        Event(StreamWriter* writer, void (StreamWriter::*handle)(bool))
            : writer(writer)
            , handle(handle) {}
        void completed(bool ok) override { (writer->*handle)(ok); }
        StreamWriter* writer;
        void (StreamWriter::*handle)(bool);
    };

    StreamWriter(Ask ask, Answer answer, ServingQueue& serving)
        : ask_(std::move(ask))
        , answer_(std::move(answer))
        , serving_(serving) {}

    void arrived(bool ok) {
        if (!ok) {
            // The server ends: no call came, and gRPC reports no end of one.
            settle(2);
            return;
        }
        await(ask_, answer_, serving_);
        auto plan = answer_(request_);
        subscribe_ = std::move(plan.subscribe);
        opened_ = std::move(plan.opened);
        keep_ = std::move(plan.keep);
        gate_ = std::move(plan.gate);
        if (plan.opening.delay.count() > 0) {
            failure_ = std::move(plan.opening.failure);
            std::lock_guard lock(mutex_);
            pausing_ = serving_.whileOpen([this, &plan] {
                pause_.Set(serving_.get(), std::chrono::system_clock::now() + plan.opening.delay, &paused_);
            });
            if (pausing_) {
                ++pending_;
            } else {
                // The server is gone: the call ends with it.
                finished_ = true;
            }
        } else {
            open(true, plan.opening.failure);
        }
        settle(1);
    }

    void paused(bool elapsed) {
        open(elapsed, failure_);
        settle(1);
    }

    void written(bool ok) {
        bool wasHeld = false;
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
            cancelled_ = cancelled_ || !ok;
            wasHeld = std::exchange(holdsGate_, false);
        }
        if (wasHeld) {
            gate_->leave(this);
        }
        next();
        settle(1);
    }

    void done(bool) {
        bool pausing = false;
        std::shared_ptr<StreamQueue<T>> queue;
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            pausing = pausing_;
            queue = queue_;
        }
        if (pausing) {
            pause_.Cancel();
        }
        if (queue) {
            queue->setWaker(nullptr);
        }
        next();
        settle(1);
    }

    void open(bool onTime, const std::optional<grpc::Status>& failure) {
        {
            std::lock_guard lock(mutex_);
            pausing_ = false;
        }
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
            queue_ = std::move(queue);
        }
        next();
    }

    // Starts the next write, or ends the call, unless a write is under way.
    void next() {
        std::optional<grpc::Status> end;
        // Left once the lock is given back, when no write comes of holding it.
        bool leaving = false;
        {
            std::lock_guard lock(mutex_);
            if (finished_ || writing_ || !queue_) {
                return;
            }
            if (cancelled_) {
                end = grpc::Status::CANCELLED;
            }
            if (!end && gate_ && !holdsGate_ && queue_->hasValue()) {
                if (!gate_->enter(this, [weak = this->weak_from_this()] {
                        if (const auto writer = weak.lock()) {
                            writer->next();
                        }
                    })) {
                    return;
                }
                holdsGate_ = true;
            }
            // Not kept once written: the call takes its own share of the bytes and lets each part go once it is sent,
            // and a group listing may be tens of megabytes.
            grpc::ByteBuffer message;
            while (!end) {
                auto item = queue_->tryPop();
                if (!item) {
                    break;
                }
                if (auto* value = std::get_if<T>(&*item)) {
                    bool own = false;
                    if ((!keep_ || keep_(*value)) &&
                        grpc::SerializationTraits<T>::Serialize(*value, &message, &own).ok()) {
                        writing_ = true;
                        break;
                    }
                } else if (auto* status = std::get_if<grpc::Status>(&*item)) {
                    end = *status;
                }
            }
            // Completions come through the queue's thread, never inline, so the lock may be held.
            if ((writing_ || end) && serving_.whileOpen([this, &end, &message] {
                    if (end) {
                        writer_.Finish(*end, &written_);
                    } else {
                        writer_.Write(message, &written_);
                    }
                })) {
                finished_ = end.has_value();
                ++pending_;
            } else {
                finished_ = finished_ || writing_ || end.has_value();
                writing_ = false;
            }
            leaving = !writing_ && std::exchange(holdsGate_, false);
        }
        if (leaving) {
            gate_->leave(this);
        }
    }

    void finish(const grpc::Status& status) {
        std::lock_guard lock(mutex_);
        if (finished_) {
            return;
        }
        finished_ = true;
        if (serving_.whileOpen([this, &status] { writer_.Finish(status, &written_); })) {
            ++pending_;
        }
    }

    // Counts `completed` operations as over; the last one ends this object.
    void settle(int completed) {
        bool last = false;
        {
            std::lock_guard lock(mutex_);
            pending_ -= completed;
            last = pending_ == 0;
        }
        if (last) {
            // May end this object: nothing after it.
            self_.reset();
        }
    }

    const Ask ask_;
    const Answer answer_;
    ServingQueue& serving_;
    grpc::ServerContext context_;
    grpc::ByteBuffer request_;
    grpc::ServerAsyncWriter<grpc::ByteBuffer> writer_{&context_};
    Event arrived_{this, &StreamWriter::arrived};
    Event paused_{this, &StreamWriter::paused};
    Event written_{this, &StreamWriter::written};
    Event done_{this, &StreamWriter::done};
    Subscribe subscribe_;
    std::function<void()> opened_;
    Keep keep_;
    std::shared_ptr<WriteGate> gate_;
    std::optional<grpc::Status> failure_;
    grpc::Alarm pause_;
    std::mutex mutex_;
    std::shared_ptr<StreamQueue<T>> queue_;
    // The arrival and the end of the call, then each write, finish and pause under way.
    int pending_ = 2;
    bool pausing_ = false;
    bool writing_ = false;
    // From the gate's entry until its write is done.
    bool holdsGate_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    std::shared_ptr<StreamWriter> self_;
};

} // namespace zelno::corelib
