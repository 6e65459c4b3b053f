/*
 * Greets the caller by the name in the request, after recording that request as the last hello
 * received.
 */
#include "hello_service.h"

namespace zelno::corelib {

HelloService::HelloService(CallScript& script, ReceivedCalls& received)
    : script_(script)
    , received_(received) {}

grpc::Status HelloService::SayHello(grpc::ServerContext* context, const hello::HelloRequest* request,
                                    hello::HelloResponse* response) {
    received_.record("SayHello", [&](qstandin::Received& r) { *r.mutable_last_hello() = *request; });
    // The greeting is passed as a callable, so the script holds control of the reply.
    return script_.answer(context, "SayHello", response, [&] {
        hello::HelloResponse answer;
        answer.set_message("Hello " + request->name());
        return answer;
    });
}

} // namespace zelno::corelib
