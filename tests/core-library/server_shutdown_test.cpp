#include "core_server_fixture.h"

#include <vector>

namespace zelno::test {
namespace {

constexpr int kShutdownRounds = 20;
constexpr int kBusyLogStreams = 8;
constexpr int kPausedStreams = 4;

// A server torn down while its streams write, wait out their opening pause or end still has completions to hand back
// on its queue's thread, and handling them starts the streams' last operations; the process must outlive it.
TEST(ServerShutdownTest, ServerTornDownWhileItsStreamsAreBusyEndsEveryStream) {
    for (int round = 0; round < kShutdownRounds; ++round) {
        SCOPED_TRACE(round);
        auto started = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
        ASSERT_TRUE(started) << started.error();
        auto server = std::move(*started);
        const auto channel = grpc::CreateChannel(server->address(), grpc::InsecureChannelCredentials());
        const auto core = qcore::Core::NewStub(channel);
        const auto control = server->control();
        qcommon::Empty empty;
        qstandin::Outcome pause;
        pause.set_method("CoreInfoListener");
        pause.set_delay_ms(30000);
        ASSERT_TRUE(control->Script(deadlineContext().get(), pause, &empty).ok());
        qstandin::LogRate rate;
        rate.set_per_second(20000);
        ASSERT_TRUE(control->SetLogRate(deadlineContext().get(), rate, &empty).ok());

        std::vector<std::unique_ptr<OpenStream<qcore::LogMessage>>> logs;
        for (int i = 0; i < kBusyLogStreams; ++i) {
            logs.push_back(std::make_unique<OpenStream<qcore::LogMessage>>(
                [&](grpc::ClientContext* context) { return core->LogListener(context, qcore::LogRequest()); }));
        }
        std::vector<std::unique_ptr<OpenStream<qcore::CoreInfoResponse>>> paused;
        for (int i = 0; i < kPausedStreams; ++i) {
            paused.push_back(std::make_unique<OpenStream<qcore::CoreInfoResponse>>(
                [&](grpc::ClientContext* context) { return core->CoreInfoListener(context, qcommon::Empty()); }));
        }
        // Each log stream writes; none is read further, so writes stay under way.
        for (const auto& stream : logs) {
            ASSERT_TRUE(stream->next());
        }

        server.reset();

        for (const auto& stream : logs) {
            EXPECT_FALSE(stream->finish().ok());
        }
        for (const auto& stream : paused) {
            EXPECT_FALSE(stream->finish().ok());
        }
    }
}

} // namespace
} // namespace zelno::test
