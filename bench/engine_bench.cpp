// The real engine's figures on loopback, through the stand-alone core driven over gRPC as the app drives it:
// - throughput of one download through the mixed port (SOCKS5 and HTTP, shadowsocks to a loopback v2ray server)
//   against the same download through a plain v2ray client's own SOCKS and HTTP inbounds to the same server, taking
//   turns in one run, and their ratios (the core counts the traffic as the app shows it all along);
// - a delay test of a group of many outbounds (the time until every one has a result), and the start before it;
// - switching the outbound that carries the traffic: the first switch of a run and the ones after it.
// Medians of several rounds are printed.
//
// usage: engine_bench [MiB per download] [download rounds] [outbounds] [delay test rounds] [switches]

#include "engine_loopback.h"

#include <algorithm>
#include <functional>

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

} // namespace

int main(int argc, char** argv) {
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
    const int downloads = argc > 2 ? std::atoi(argv[2]) : 5;
    const int outbounds = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int delayRounds = argc > 4 ? std::atoi(argv[4]) : 3;
    const int switches = argc > 5 ? std::atoi(argv[5]) : 50;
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
