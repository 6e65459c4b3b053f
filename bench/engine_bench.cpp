// The real engine's figures on loopback, through the stand-alone core driven over gRPC as the app drives it:
// - throughput of one download through the mixed port (SOCKS5 and HTTP, shadowsocks to a loopback v2ray server)
//   against the same download through a plain v2ray client's own SOCKS and HTTP inbounds to the same server, taking
//   turns in one run, and their ratios (the core counts the traffic as the app shows it all along);
// - a delay test of a group of many outbounds (the time until every one has a result), and the start before it;
// - switching the outbound that carries the traffic: the first switch of a run and the ones after it;
// - what the core and its v2ray child cost while connected and idle, the delay known and the traffic figures read as
//   the app's traffic card reads them: processor use and wakeups (context switches of all their threads) per second.
// Medians of several rounds are printed.
//
// usage: engine_bench [MiB per download] [download rounds] [outbounds] [delay test rounds] [switches] [idle seconds]

#include "engine_loopback.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using namespace zelno::bench;
using Clock = std::chrono::steady_clock;

constexpr auto kBody = "through the engine";

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double millisecondsSince(Clock::time_point began) {
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// A plain v2ray client to the same server: SOCKS and HTTP inbounds, one shadowsocks outbound, nothing else.
std::string referenceClient(std::uint16_t socksPort, std::uint16_t httpPort, std::uint16_t ssPort) {
    nlohmann::json config;
    config["log"] = {{"loglevel", "warning"}};
    config["inbounds"] = {
        {{"listen", "127.0.0.1"}, {"port", socksPort}, {"protocol", "socks"}, {"settings", {{"udp", true}}}},
        {{"listen", "127.0.0.1"}, {"port", httpPort}, {"protocol", "http"}, {"settings", nlohmann::json::object()}},
    };
    config["outbounds"] = {{{"protocol", "shadowsocks"},
                            {"settings",
                             {{"servers",
                               {{{"address", "127.0.0.1"},
                                 {"port", ssPort},
                                 {"method", "aes-128-gcm"},
                                 {"password", kLoopbackPassword}}}}}}}};
    return config.dump();
}

// Reads one answer's body, up to its length: the engine keeps a connection open for a while after the far end closed
// it, so reading until the close would time that linger. Its size, or 0 when it came short.
std::size_t download(const zelno::test::Socket& socket, const std::string& target = "/") {
    if (!socket.valid() || !zelno::test::sendAll(socket, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
        return 0;
    }
    std::vector<char> buffer(256 * 1024);
    std::string head;
    std::optional<std::size_t> length;
    std::size_t body = 0;
    while (!length || body < *length) {
        const auto n = recv(socket.fd(), buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            return 0;
        }
        if (length) {
            body += static_cast<std::size_t>(n);
            continue;
        }
        head.append(buffer.data(), static_cast<std::size_t>(n));
        const auto bodyAt = head.find("\r\n\r\n");
        const auto field = head.find("Content-Length: ");
        if (bodyAt != std::string::npos) {
            if (field == std::string::npos || field > bodyAt) {
                return 0;
            }
            length = std::stoul(head.substr(field + 16));
            body = head.size() - (bodyAt + 4);
        }
    }
    return *length;
}

// MiB/s of one download, or 0 when it came short of `size`.
double throughput(const zelno::test::Socket& socket, std::size_t size, const std::string& target = "/") {
    const auto began = Clock::now();
    const auto got = download(socket, target);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return got == size ? static_cast<double>(size) / (1024.0 * 1024.0) / seconds : 0.0;
}

// The processes of the core: itself and its children.
std::vector<pid_t> processTree(pid_t root) {
    std::vector<pid_t> pids{root};
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(root) + "/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) {
            pids.push_back(child);
        }
    }
    return pids;
}

// Processor time in clock ticks of one process, all its threads together.
long processorTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 0; fields >> field && index <= 12; ++index) {
        // utime and stime, the 14th and 15th fields of the line.
        if (index >= 11) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

// Context switches of every thread of the process, by thread.
std::map<std::string, long> switchesOf(pid_t pid) {
    std::map<std::string, long> counts;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        long count = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                count += std::stol(line.substr(line.find(':') + 1));
            }
        }
        counts[task.path().filename().string()] = count;
    }
    return counts;
}

struct Idle {
    double processor = 0;
    double wakeups = 0;
};

// Threads come and go, and an ended thread's switches are kept nowhere: each is sampled often and keeps the last
// count seen.
Idle idleOf(pid_t pid, std::chrono::seconds window) {
    const auto before = switchesOf(pid);
    auto seen = before;
    const long ticksBefore = processorTicks(pid);
    const auto began = Clock::now();
    while (Clock::now() - began < window) {
        std::this_thread::sleep_for(200ms);
        for (const auto& [task, count] : switchesOf(pid)) {
            seen[task] = count;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    long woken = 0;
    for (const auto& [task, count] : seen) {
        const auto earlier = before.find(task);
        woken += count - (earlier == before.end() ? 0 : earlier->second);
    }
    const double ticks = static_cast<double>(processorTicks(pid) - ticksBefore);
    return {.processor = ticks * 100.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds,
            .wakeups = static_cast<double>(woken) / seconds};
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
    const int downloads = argc > 2 ? std::atoi(argv[2]) : 5;
    const int outbounds = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int delayRounds = argc > 4 ? std::atoi(argv[4]) : 3;
    const int switches = argc > 5 ? std::atoi(argv[5]) : 50;
    const auto idleWindow = std::chrono::seconds(argc > 6 ? std::atoi(argv[6]) : 20);
    auto setUp = EngineBenchSetUp::make("engine-bench", kBody);
    if (!setUp) {
        return setUp.error();
    }
    auto& bench = **setUp;
    auto& core = bench.core;
    const auto& server = bench.server;
    const auto mixedPort = bench.mixedPort;
    int failed = 0;

    // Throughput: one outbound; straight, through the mixed port and through the plain client, taking turns.
    const auto pair = bench.writeProfile("pair", profile("bench", server.ssPort, server.vmessPort));
    if (!core.start(pair)) {
        std::fprintf(stderr, "the core did not start the engine\n");
        return 1;
    }
    const std::uint16_t referenceSocks = zelno::corelib::CoreServer::freeLoopbackPort();
    const std::uint16_t referenceHttp = zelno::corelib::CoreServer::freeLoopbackPort();
    Child reference({std::string(zelno::corelib::V2rayEngine::kProgram), "-config", "stdin:"}, {},
                    referenceClient(referenceSocks, referenceHttp, server.ssPort));
    if (!waitForPort(referenceSocks) || !waitForPort(referenceHttp)) {
        std::fprintf(stderr, "the plain v2ray client did not start\n");
        return 1;
    }
    const auto size = mebibytes * 1024 * 1024;
    zelno::test::LoopbackHttpServer bulk(std::string(size, 'x'));
    const auto proxiedUrl = bulk.url();
    struct Way {
        const char* name;
        std::function<double()> once;
        std::vector<double> figures;
    };
    std::vector<Way> ways{
        {"direct", [&] { return throughput(zelno::test::connectLoopback(bulk.port()), size); }, {}},
        {"mixed SOCKS5",
         [&] { return throughput(zelno::test::socks5Request(mixedPort, 0x01, bulk.port()), size); },
         {}},
        {"v2ray SOCKS5",
         [&] { return throughput(zelno::test::socks5Request(referenceSocks, 0x01, bulk.port()), size); },
         {}},
        {"mixed HTTP", [&] { return throughput(zelno::test::connectLoopback(mixedPort), size, proxiedUrl); }, {}},
        {"v2ray HTTP", [&] { return throughput(zelno::test::connectLoopback(referenceHttp), size, proxiedUrl); }, {}},
    };
    for (int round = 0; round < downloads; ++round) {
        for (auto& way : ways) {
            way.figures.push_back(way.once());
            failed += way.figures.back() == 0.0;
        }
    }
    const auto ratio = [&](std::size_t ours, std::size_t theirs) {
        const auto reference = median(ways[theirs].figures);
        return reference > 0 ? median(ways[ours].figures) / reference : 0.0;
    };
    std::printf("throughput, %zu MiB x %d, MiB/s:", mebibytes, downloads);
    for (const auto& way : ways) {
        std::printf(" %s %.0f;", way.name, median(way.figures));
    }
    std::printf("\nmixed port against v2ray's own inbound: SOCKS5 ratio %.3f, HTTP ratio %.3f\n", ratio(1, 2),
                ratio(3, 4));

    // Idle: connected, the delay known, the traffic figures read; after a settling time.
    if (idleWindow.count() > 0) {
        failed += !core.urlTest("select");
        const auto watch = core.watchTraffic();
        std::this_thread::sleep_for(3s);
        const auto pids = processTree(core.pid());
        std::vector<std::future<Idle>> measured;
        for (const auto pid : pids) {
            measured.push_back(std::async(std::launch::async, [pid, idleWindow] { return idleOf(pid, idleWindow); }));
        }
        Idle together;
        std::string apart;
        for (std::size_t i = 0; i < pids.size(); ++i) {
            const auto idle = measured[i].get();
            together.processor += idle.processor;
            together.wakeups += idle.wakeups;
            apart += (i == 0 ? "core " : "; child ") + std::to_string(idle.processor).substr(0, 4) + " %, " +
                     std::to_string(idle.wakeups).substr(0, 5) + "/s";
        }
        std::printf("idle over %lld s, connected, delay known, traffic read (%d figures): %.2f %% processor, %.1f "
                    "wakeups/s (%s)\n",
                    static_cast<long long>(idleWindow.count()), watch->read(), together.processor, together.wakeups,
                    apart.c_str());
    }
    failed += !core.stop();

    // A group of many outbounds, every other one shadowsocks and vmess, all alive.
    nlohmann::ordered_json many;
    many["outbounds"] = nlohmann::ordered_json::array();
    for (int i = 0; i < outbounds; ++i) {
        const auto tag = "node-" + std::to_string(i);
        many["outbounds"].push_back(i % 2 == 0 ? shadowsocksOutbound(tag, server.ssPort)
                                               : vmessOutbound(tag, server.vmessPort));
    }
    const auto manyPath = bench.writeProfile("many", many.dump());
    auto began = Clock::now();
    if (!core.start(manyPath)) {
        std::fprintf(stderr, "the core did not start the engine with %d outbounds\n", outbounds);
        return 1;
    }
    const double startTook = millisecondsSince(began);
    std::vector<double> delayTests;
    for (int round = 0; round < delayRounds; ++round) {
        began = Clock::now();
        failed += !core.urlTest("select");
        delayTests.push_back(millisecondsSince(began));
    }
    std::printf("%d outbounds: start %.0f ms; delay test of all (until each has a result) median %.0f ms of %d\n",
                outbounds, startTook, median(delayTests), delayRounds);

    // Switching among them, each switch checked by a page through the mixed port (not timed).
    const auto carries = [&] { return fetchThroughSocks5(mixedPort, bench.target.port()) == kBody; };
    std::vector<double> later;
    double first = 0;
    for (int done = 0; done <= switches; ++done) {
        const auto tag = "node-" + std::to_string((done * 7 + 1) % std::max(outbounds, 1));
        began = Clock::now();
        const bool switched = core.select(tag);
        const double took = millisecondsSince(began);
        failed += !(switched && carries());
        if (done == 0) {
            first = took;
        } else {
            later.push_back(took);
        }
    }
    std::printf("outbound switch: first of the run %.1f ms, then median %.1f ms of %d\n", first, median(later),
                switches);
    failed += !core.stop();
    std::printf("failed steps: %d\n", failed);
    return failed == 0 ? 0 : 1;
}
