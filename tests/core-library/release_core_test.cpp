// Links the core library alone, as the app loads it: its server serves the core's services and no control service.

#include "core_server.h"
#include "hello.grpc.pb.h"

#include <grpcpp/create_channel.h>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

TEST(ReleaseCoreTest, ServesTheCoreButNoControlService) {
    auto started = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
    ASSERT_TRUE(started) << started.error();
    const auto channel = grpc::CreateChannel((*started)->address(), grpc::InsecureChannelCredentials());
    const auto deadline = [] {
        auto context = std::make_unique<grpc::ClientContext>();
        context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        return context;
    };

    hello::HelloRequest greeting;
    hello::HelloResponse answer;
    EXPECT_TRUE(hello::Hello::NewStub(channel)->SayHello(deadline().get(), greeting, &answer).ok());

    qstandin::Received received;
    const auto status = qstandin::Control::NewStub(channel)->GetReceived(deadline().get(), qcommon::Empty(), &received);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::UNIMPLEMENTED);
}

} // namespace
} // namespace zelno::test
