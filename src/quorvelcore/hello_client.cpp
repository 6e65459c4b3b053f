#include "quorvelcore/hello_client.h"

#include "quorvelcore/grpc_call.h"

namespace zelno {

HelloClient::HelloClient(const std::shared_ptr<grpc::Channel>& channel)
    : m_stub(hello::Hello::NewStub(channel)) {}

QCoro::Task<hello::HelloResponse> HelloClient::sayHello(hello::HelloRequest request) {
    return callUnary<hello::HelloResponse>(
        m_stub,
        [raw = m_stub.get()](grpc::ClientContext* context, const hello::HelloRequest* outgoing,
                             hello::HelloResponse* response, std::function<void(grpc::Status)> done) {
            raw->async()->SayHello(context, outgoing, response, std::move(done));
        },
        std::move(request));
}

} // namespace zelno
