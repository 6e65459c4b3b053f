#pragma once

#include "call_script.h"
#include "hello.grpc.pb.h"
#include "received_calls.h"

namespace zelno::corelib {

// The liveness probe: answers whenever the core serves.
class HelloService final : public hello::Hello::Service {
public:
    HelloService(CallScript& script, ReceivedCalls& received);

    grpc::Status SayHello(grpc::ServerContext* context, const hello::HelloRequest* request,
                          hello::HelloResponse* response) override;

private:
    CallScript& script_;
    ReceivedCalls& received_;
};

} // namespace zelno::corelib
