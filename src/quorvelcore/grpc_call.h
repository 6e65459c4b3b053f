#pragma once

// Bridges gRPC's asynchronous API to the UI thread: a unary call becomes a task, a server stream a Stream<T>. Every
// call completes on one completion queue that a thread of ours drains, sleeping until gRPC has something; every
// answer, error and end is posted to the UI thread before anyone sees it. Failed calls carry a GrpcError with the
// call's status.

#include "core/http_client/cancel_token.h"
#include "core/model/grpc_error.h"
#include "state/completion.h"
#include "state/scheduler.h"
#include "state/stream.h"

#include <chrono>
#include <expected>
#include <functional>
#include <google/protobuf/arena.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/support/async_stream.h>
#include <grpcpp/support/async_unary_call.h>
#include <grpcpp/support/status.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace zelno {

GrpcError grpcErrorOf(const grpc::Status& status);

namespace detail {

// An operation under way on callQueue(); the queue's thread hands it back once it completes.
class PendingOperation {
public:
    virtual ~PendingOperation() = default;
    // On the queue's thread, with the queue's verdict on the operation.
    virtual void completed(bool ok) = 0;
};

} // namespace detail

// The queue every call to the core completes on, with the one thread that drains it. gRPC's callback interface would
// run its own threads instead, which wake every second even while nothing happens. It lasts as long as the process.
grpc::CompletionQueue* callQueue();

// Runs one unary call and yields its answer, or its failure as a value, never thrown: for a call whose failure is
// ordinary, such as asking whether a core runs yet. `begin(context, request, queue)` prepares it on a stub's
// PrepareAsync method; `owner` (the stub) is kept alive until the call ends. Cancelling `cancelToken` cancels the
// call, so the core stops its work, and the call fails with CANCELLED.
template <typename Response, typename Request, typename Begin>
QCoro::Task<std::expected<Response, GrpcError>>
callUnarySettled(std::shared_ptr<void> owner, Begin begin, Request request,
                 std::optional<std::chrono::milliseconds> deadline = std::nullopt,
                 std::optional<CancelToken> cancelToken = std::nullopt) {
    using Done = Completion<std::expected<Response, GrpcError>>;
    struct Call final : detail::PendingOperation {
        std::shared_ptr<void> owner;
        grpc::ClientContext context;
        Request request;
        Response response;
        grpc::Status status;
        // Lives in the call's memory, so it goes before the context.
        std::unique_ptr<grpc::ClientAsyncResponseReader<Response>> reader;
        std::shared_ptr<Done> done;
        std::shared_ptr<Call> self;

        // The call, its context and its channel are released on the UI thread, never on the queue's.
        void completed(bool) override {
            postToUiThread([call = std::move(self)] {
                if (call->status.ok())
                    call->done->complete(std::move(call->response));
                else
                    call->done->complete(std::unexpect, grpcErrorOf(call->status));
            });
        }
    };
    auto call = std::make_shared<Call>();
    call->owner = std::move(owner);
    call->request = std::move(request);
    call->done = std::make_shared<Done>();
    if (deadline)
        call->context.set_deadline(std::chrono::system_clock::now() + *deadline);
    call->reader = begin(&call->context, call->request, callQueue());
    call->reader->StartCall();
    call->self = call;
    call->reader->Finish(&call->response, &call->status, call.get());
    CancelToken::Registration cancelling;
    if (cancelToken)
        cancelling = cancelToken->onCancel([call] { call->context.TryCancel(); });
    const auto done = call->done;
    co_return co_await done->wait();
}

// The same call, failing with the GrpcError.
template <typename Response, typename Request, typename Begin>
QCoro::Task<Response> callUnary(std::shared_ptr<void> owner, Begin begin, Request request,
                                std::optional<std::chrono::milliseconds> deadline = std::nullopt,
                                std::optional<CancelToken> cancelToken = std::nullopt) {
    auto calling = callUnarySettled<Response>(std::move(owner), std::move(begin), std::move(request), deadline,
                                              std::move(cancelToken));
    auto answer = co_await std::move(calling);
    if (!answer)
        throw answer.error();
    co_return std::move(*answer);
}

namespace detail {

// A protobuf arena for (part of) one large answer, with blocks large enough that the system takes them back once the
// answer is dropped. The last owner may drop it on any thread; the arena is then freed on a worker thread, so the UI
// thread never frees the tens of thousands of strings of a large group listing.
std::shared_ptr<google::protobuf::Arena> makeAnswerArena();

// Gives the pages of what was freed back to the system: malloc keeps them otherwise, and after a large answer they
// are tens of megabytes.
void releaseFreedMemory();

// Reads one server stream into a sink, one answer at a time; alive until gRPC reports the end. An answer too large to
// copy or free on the UI thread is read as a type of its own that keeps what the app needs of it.
template <typename Response, typename Request> class StreamReader final : public PendingOperation {
public:
    StreamReader(std::shared_ptr<void> owner, Request request, StreamSink<Response> sink)
        : request(std::move(request))
        , m_owner(std::move(owner))
        , m_sink(std::move(sink)) {}

    grpc::ClientContext context;
    const Request request;

    void begin(std::shared_ptr<StreamReader> self, std::unique_ptr<grpc::ClientAsyncReader<Response>> reader) {
        m_reader = std::move(reader);
        m_self = std::move(self);
        m_reader->StartCall(this);
    }

    // One operation is under way at a time: the start, a read, then the finish.
    void completed(bool ok) override {
        switch (m_step) {
        case Step::Starting:
        case Step::Reading:
            if (ok) {
                if (m_step == Step::Reading) {
                    // Moved, not copied, on the UI thread: a group listing of a large profile holds tens of thousands
                    // of items.
                    postToUiThread([sink = m_sink, value = std::exchange(m_answer, Response())]() mutable {
                        sink.add(std::move(value));
                    });
                }
                m_step = Step::Reading;
                m_reader->Read(&m_answer, this);
                return;
            }
            m_step = Step::Finishing;
            m_reader->Finish(&m_status, this);
            return;
        case Step::Finishing:
            // The reader is released on the UI thread, after the last value it posted.
            postToUiThread([sink = m_sink, status = m_status, self = std::move(m_self)] {
                if (!status.ok())
                    sink.addError(grpcErrorOf(status));
                sink.close();
            });
            return;
        }
    }

private:
    enum class Step { Starting, Reading, Finishing };

    std::shared_ptr<void> m_owner;
    StreamSink<Response> m_sink;
    Response m_answer;
    // Lives in the call's memory, so it goes before the context.
    std::unique_ptr<grpc::ClientAsyncReader<Response>> m_reader;
    Step m_step = Step::Starting;
    grpc::Status m_status;
    std::shared_ptr<StreamReader> m_self;
};

} // namespace detail

// A server stream that opens a call for each listener and cancels it when the listener cancels.
// `begin(context, request, queue)` prepares it, on a stub's PrepareAsync method or as a reader of another `Response`.
template <typename Response, typename Request, typename Begin>
Stream<Response> openServerStream(std::shared_ptr<void> owner, Begin begin, Request request) {
    return Stream<Response>([owner = std::move(owner), begin = std::move(begin),
                             request = std::move(request)](StreamSink<Response> sink) -> Cleanup {
        auto reader = std::make_shared<detail::StreamReader<Response, Request>>(owner, request, sink);
        reader->begin(reader, begin(&reader->context, reader->request, callQueue()));
        return [reader] { reader->context.TryCancel(); };
    });
}

} // namespace zelno
