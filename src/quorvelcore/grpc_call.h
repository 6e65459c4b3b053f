#pragma once

// Bridges gRPC's callback API to the UI thread: a unary call becomes a task, a server stream a Stream<T>. gRPC
// invokes its callbacks on its own threads; every answer, error and end is posted to the UI thread before anyone
// sees it. Failed calls carry a GrpcError with the call's status.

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
#include <grpcpp/support/client_callback.h>
#include <grpcpp/support/status.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

GrpcError grpcErrorOf(const grpc::Status& status);

// Runs one unary call and yields its answer, or its failure as a value, never thrown: for a call whose failure is
// ordinary, such as asking whether a core runs yet. `begin(context, request, response, done)` starts it on a stub's
// async() interface; `owner` (the stub) is kept alive until the call ends. Cancelling `cancelToken` cancels the call,
// so the core stops its work, and the call fails with CANCELLED.
template <typename Response, typename Request, typename Begin>
QCoro::Task<std::expected<Response, GrpcError>>
callUnarySettled(std::shared_ptr<void> owner, Begin begin, Request request,
                 std::optional<std::chrono::milliseconds> deadline = std::nullopt,
                 std::optional<CancelToken> cancelToken = std::nullopt) {
    struct Call {
        std::shared_ptr<void> owner;
        grpc::ClientContext context;
        Request request;
        Response response;
    };
    auto call = std::make_shared<Call>();
    call->owner = std::move(owner);
    call->request = std::move(request);
    if (deadline)
        call->context.set_deadline(std::chrono::system_clock::now() + *deadline);
    auto done = std::make_shared<Completion<std::expected<Response, GrpcError>>>();
    // gRPC runs this on one of its threads and drops it only afterwards, so it hands the call over to the UI thread
    // and keeps no share of it. Were the channel released there and the last one of the process, gRPC would shut its
    // shared callback queue down from that queue's own thread, and the thread would free the queue a second time.
    begin(&call->context, &call->request, &call->response, [call, done](grpc::Status status) mutable {
        postToUiThread([call = std::move(call), done = std::move(done), status = std::move(status)] {
            if (status.ok())
                done->complete(std::move(call->response));
            else
                done->complete(std::unexpect, grpcErrorOf(status));
        });
    });
    CancelToken::Registration cancelling;
    if (cancelToken)
        cancelling = cancelToken->onCancel([call] { call->context.TryCancel(); });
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

// A protobuf arena for one large answer, with blocks large enough that the system takes them back once the answer is
// dropped. The last owner may drop it on any thread; the arena is then freed on a worker thread, so the UI thread
// never frees the tens of thousands of strings of a large group listing.
std::shared_ptr<google::protobuf::Arena> makeAnswerArena();

// Where a stream reader reads its next answer into, and the value it posts once read: the answer itself, moved, or an
// answer in an arena of its own, shared.
template <typename Response, typename Value> class AnswerSlot final {
public:
    Response* next() {
        m_response = Response();
        return &m_response;
    }
    Value take() { return std::move(m_response); }

private:
    Response m_response;
};

template <typename Response> class AnswerSlot<Response, std::shared_ptr<const Response>> final {
public:
    Response* next() {
        m_arena = makeAnswerArena();
        m_response = google::protobuf::Arena::CreateMessage<Response>(m_arena.get());
        return m_response;
    }
    std::shared_ptr<const Response> take() { return std::shared_ptr<const Response>(std::move(m_arena), m_response); }

private:
    std::shared_ptr<google::protobuf::Arena> m_arena;
    Response* m_response = nullptr;
};

// Reads one server stream into a sink; alive until gRPC reports the end. `Value` is the answer itself or, for
// answers too large to copy or free on the UI thread, a shared answer made on gRPC's thread.
template <typename Response, typename Request, typename Value = Response>
class StreamReader final : public grpc::ClientReadReactor<Response> {
public:
    StreamReader(std::shared_ptr<void> owner, Request request, StreamSink<Value> sink)
        : request(std::move(request))
        , m_owner(std::move(owner))
        , m_sink(std::move(sink)) {}

    grpc::ClientContext context;
    const Request request;

    void begin(std::shared_ptr<StreamReader> self) {
        m_self = std::move(self);
        this->StartRead(m_answer.next());
        this->StartCall();
    }

    void OnReadDone(bool ok) override {
        if (!ok)
            return;
        // Moved, not copied, on the UI thread: a group listing of a large profile holds tens of thousands of items.
        postToUiThread([sink = m_sink, value = m_answer.take()]() mutable { sink.add(std::move(value)); });
        this->StartRead(m_answer.next());
    }

    void OnDone(const grpc::Status& status) override {
        // The reader is released on the UI thread, after the last value it posted.
        postToUiThread([sink = m_sink, status, self = std::move(m_self)] {
            if (!status.ok())
                sink.addError(grpcErrorOf(status));
            sink.close();
        });
    }

private:
    std::shared_ptr<void> m_owner;
    StreamSink<Value> m_sink;
    AnswerSlot<Response, Value> m_answer;
    std::shared_ptr<StreamReader> m_self;
};

} // namespace detail

// A server stream that opens a call for each listener and cancels it when the listener cancels.
// `begin(context, request, reactor)` starts it on a stub's async() interface.
// With `Value` a shared pointer to the answer, every listener shares one answer instead of copying it.
template <typename Response, typename Request, typename Begin, typename Value = Response>
Stream<Value> openServerStream(std::shared_ptr<void> owner, Begin begin, Request request) {
    return Stream<Value>([owner = std::move(owner), begin = std::move(begin),
                          request = std::move(request)](StreamSink<Value> sink) -> Cleanup {
        auto reader = std::make_shared<detail::StreamReader<Response, Request, Value>>(owner, request, sink);
        begin(&reader->context, &reader->request, reader.get());
        reader->begin(reader);
        return [reader] { reader->context.TryCancel(); };
    });
}

} // namespace zelno
