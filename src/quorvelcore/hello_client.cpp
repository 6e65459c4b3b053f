/*
 * Asks the core's Hello service for one answer in two ways: one lets a failed call throw its
 * GrpcError, the other folds success or failure into a bool.
 */
#include "quorvelcore/hello_client.h"

#include "quorvelcore/grpc_call.h"

namespace zelno {

HelloClient::HelloClient(const std::shared_ptr<grpc::Channel>& channel)
    : m_stub(hello::Hello::NewStub(channel)) {}

namespace {

auto sayHelloOn(hello::Hello::Stub* stub) {
    // A bare pointer is enough, as the call gets the same stub as its `owner`.
    return [stub](grpc::ClientContext* context, const hello::HelloRequest& outgoing, grpc::CompletionQueue* queue) {
        return stub->PrepareAsyncSayHello(context, outgoing, queue);
    };
}

} // namespace

QCoro::Task<hello::HelloResponse> HelloClient::sayHello(hello::HelloRequest request) {
    return callUnary<hello::HelloResponse>(m_stub, sayHelloOn(m_stub.get()), std::move(request));
}

QCoro::Task<bool> HelloClient::answers(hello::HelloRequest request) {
    auto asking = callUnarySettled<hello::HelloResponse>(m_stub, sayHelloOn(m_stub.get()), std::move(request));
    const auto answer = co_await std::move(asking);
    co_return answer.has_value();
}

} // namespace zelno
