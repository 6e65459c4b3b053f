// The core over the real engine, soaked: 500 connect / switch-outbound / disconnect cycles, then 100 profile switches
// while connected, all on loopback with a page fetched through the mixed port at every step. The core runs as a
// process of its own driven over gRPC, as the app drives it; every 50 cycles (and 25 switches) its resident memory,
// threads and open descriptors are printed, and at the end the engine processes left and the failed steps.
//
// usage: engine_soak_bench [cycles] [profile switches]

#include "engine_loopback.h"

#include <fstream>

namespace {

using namespace std::chrono_literals;
using namespace zelno::bench;

constexpr auto kBody = "soak body through the engine";

struct Sample {
    long residentKiB = 0;
    int threads = 0;
    int descriptors = 0;
};

Sample sampleOf(pid_t pid) {
    Sample sample;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> sample.residentKiB;
        } else if (key == "Threads:") {
            status >> sample.threads;
        }
        status.ignore(1 << 12, '\n');
    }
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++sample.descriptors;
    }
    return sample;
}

// The engine processes the core started that still run (zombies included).
int enginesOf(pid_t core) {
    int engines = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(core) + "/task")) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child) {
            std::ifstream name("/proc/" + std::to_string(child) + "/comm");
            std::string comm;
            if (name >> comm && comm == "v2ray") {
                ++engines;
            }
        }
    }
    return engines;
}

void print(const char* phase, int done, const Sample& sample, const Sample& baseline, int failed) {
    std::printf("%-8s %4d  rss %7.1f MiB (%+6.2f since cycle 50)  threads %3d  fds %3d  failed %d\n", phase, done,
                sample.residentKiB / 1024.0, (sample.residentKiB - baseline.residentKiB) / 1024.0, sample.threads,
                sample.descriptors, failed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 500;
    const int switches = argc > 2 ? std::atoi(argv[2]) : 100;
    auto setUp = EngineBenchSetUp::make("engine-soak", kBody);
    if (!setUp) {
        return setUp.error();
    }
    auto& bench = **setUp;
    auto& core = bench.core;
    const auto& server = bench.server;
    const auto mixedPort = bench.mixedPort;
    const std::string profiles[2] = {bench.writeProfile("first", profile("first", server.ssPort, server.vmessPort)),
                                     bench.writeProfile("second", profile("second", server.ssPort, server.vmessPort))};
    // The client loop: a page through the mixed port, as SOCKS5 and as an HTTP proxy.
    const auto carries = [&] {
        return fetchThroughSocks5(mixedPort, bench.target.port()) == kBody &&
               fetchThroughHttpProxy(mixedPort, bench.target.url()) == kBody;
    };

    std::printf("core pid %d, v2ray %s, mixed port %u\n", core.pid(),
                std::string(zelno::corelib::V2rayEngine::kProgram).c_str(), mixedPort);
    Sample baseline = sampleOf(core.pid());
    print("start", 0, baseline, baseline, 0);
    int failed = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const bool ok = core.start(profiles[0]) && carries() && core.select("first-vmess") && carries() &&
                        core.select("first-ss") && carries();
        // Stopped in any case, so one failure does not fail the cycles after it.
        if (!(core.stop() && ok)) {
            ++failed;
            std::printf("cycle %d failed\n", cycle);
        }
        if (cycle % 50 == 0) {
            const auto sample = sampleOf(core.pid());
            if (cycle == 50) {
                baseline = sample;
            }
            print("cycles", cycle, sample, baseline, failed);
        }
    }
    const auto cyclesTook = std::chrono::steady_clock::now() - began;
    int failedSwitches = 0;
    if (!core.start(profiles[0])) {
        ++failedSwitches;
    }
    for (int done = 1; done <= switches; ++done) {
        if (!core.restart(profiles[done % 2]) || !carries()) {
            ++failedSwitches;
            std::printf("profile switch %d failed\n", done);
        }
        if (done % 25 == 0) {
            print("switches", done, sampleOf(core.pid()), baseline, failedSwitches);
        }
    }
    if (!core.stop()) {
        ++failedSwitches;
    }
    std::this_thread::sleep_for(500ms);
    const auto last = sampleOf(core.pid());
    const int engines = enginesOf(core.pid());
    std::printf("cycles %d in %.1f s (%.0f ms each), failed %d; profile switches %d, failed %d\n", cycles,
                std::chrono::duration<double>(cyclesTook).count(),
                cycles > 0 ? std::chrono::duration<double, std::milli>(cyclesTook).count() / cycles : 0.0, failed,
                switches, failedSwitches);
    std::printf("end: rss %+.2f MiB since cycle 50, threads %d, fds %d, engine processes left %d\n",
                (last.residentKiB - baseline.residentKiB) / 1024.0, last.threads, last.descriptors, engines);
    // The goal: memory flat within 5 MiB after the first 50 cycles, nothing leaked, nothing failed.
    const bool flat = last.residentKiB - baseline.residentKiB <= 5 * 1024;
    const bool leaked = last.threads > baseline.threads || last.descriptors > baseline.descriptors || engines != 0;
    return failed == 0 && failedSwitches == 0 && flat && !leaked ? 0 : 1;
}
