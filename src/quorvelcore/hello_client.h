#pragma once

#include "hello.grpc.pb.h"

#include <grpcpp/channel.h>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Client of the core's liveness probe, hello.Hello.
class HelloClient final {
public:
    explicit HelloClient(const std::shared_ptr<grpc::Channel>& channel);

    // The answer, or a GrpcError when no core answers.
    QCoro::Task<hello::HelloResponse> sayHello(hello::HelloRequest request);
    // Whether a core answers. None does on every start until one is set up, so that is an answer, not an error.
    QCoro::Task<bool> answers(hello::HelloRequest request);

private:
    std::shared_ptr<hello::Hello::Stub> m_stub;
};

} // namespace zelno
