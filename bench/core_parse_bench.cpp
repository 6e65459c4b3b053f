// The core's Parse of a subscription whose lines all carry one name, over gRPC from a file to the written
// configuration, at 2,500 and 5,000 lines (the most a profile may hold); and how long the core's line loop takes to
// stop once its client has gone, measured from the moment it is told.

#include "core_server.h"
#include "profile_config.h"
#include "qcore.grpc.pb.h"

#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <grpcpp/create_channel.h>
#include <thread>

namespace {

using namespace zelno;
using Clock = std::chrono::steady_clock;

std::string sameNameLines(std::int64_t count) {
    std::string content;
    for (std::int64_t line = 0; line < count; ++line)
        content += "vless://id@example.com:443#Same\n";
    return content;
}

void parseSameNameLines(benchmark::State& state) {
    QTemporaryDir folder;
    const auto profile = folder.filePath(QStringLiteral("profile.txt")).toStdString();
    const auto config = folder.filePath(QStringLiteral("config.json")).toStdString();
    std::ofstream(profile, std::ios::binary) << sameNameLines(state.range(0));
    auto server = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
    if (!server) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const auto core =
        qcore::Core::NewStub(grpc::CreateChannel((*server)->address(), grpc::InsecureChannelCredentials()));
    qcore::ParseRequest request;
    request.set_configpath(config);
    request.set_temppath(profile);
    for (auto _ : state) {
        grpc::ClientContext context;
        qcore::ParseResponse response;
        const auto status = core->Parse(&context, request, &response);
        if (!status.ok() || response.responsecode() != qcommon::OK) {
            state.SkipWithError("the parse failed");
            return;
        }
    }
}

// The line loop of a 1,000,000-line parse, told after 10 ms that its client has gone (before its bound on outbounds
// ends it).
void stopAfterCancel(benchmark::State& state) {
    const auto content = sameNameLines(1000000);
    for (auto _ : state) {
        std::atomic<bool> gone = false;
        std::atomic<Clock::rep> toldAt = 0;
        std::thread client([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            toldAt = Clock::now().time_since_epoch().count();
            gone = true;
        });
        const auto config = corelib::configFromProfile(content, [&gone] { return gone.load(); });
        const auto stoppedAt = Clock::now();
        client.join();
        // Its bound on outbounds may end it first.
        if (config || config.error() != corelib::kParseCancelled) {
            state.SkipWithError("the parse ended before the cancel");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(stoppedAt - Clock::time_point(Clock::duration(toldAt.load()))).count());
    }
}

} // namespace

BENCHMARK(parseSameNameLines)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stopAfterCancel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
