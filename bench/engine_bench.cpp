// The real engine's figures on loopback, through the stand-alone core driven over gRPC as the app drives it:
// - throughput of one download through the mixed port (SOCKS5, HTTP GET and HTTP CONNECT, shadowsocks to a loopback
//   v2ray server) against the same download through a plain v2ray client's own SOCKS and HTTP inbounds to the same
//   server, taking turns in one run, and their ratios, with the processor time per GiB of the core and its engine
//   against the plain client's (the core counts the traffic as the app shows it all along);
// - as the superuser, the user's requests through the mixed port beside other local users: five holding as many
//   connections as they can, one opening and closing connections as fast as it can on processors of its own, and one
//   flooding a UDP association of the user's with datagrams (with the core's processor time meanwhile);
// - a delay test of a group of many outbounds (the time until every one has a result), and the start before it; the
//   same behind the extra-security chain, its server up and down (each delay then a time-out);
// - switching the outbound that carries the traffic: the first switch of a run and the ones after it;
// - requests through the mixed port while the outbound switches, beside the same requests through the plain v2ray
//   client: how many were answered, hung without an answer, or failed (how fast, and whether the retry at once was
//   answered); downloads while the outbound switches in place (whole or cut); the same requests through vmess without
//   a switch, beside a plain client through vmess; and while switches restart the engine;
// - what the core and its v2ray child cost while connected and idle, the delay known and the traffic figures read as
//   the app's traffic card reads them: processor use and wakeups (context switches of all their threads) per second.
// Medians of several rounds are printed.
//
// usage: engine_bench [MiB per download] [download rounds] [outbounds] [delay test rounds] [switches] [idle seconds]
//                     [switches under load] [restarting switches under load]

#include "engine_loopback.h"
#include "foreign_user.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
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

// A tunnel through an HTTP proxy to 127.0.0.1:port, as a browser opens one for HTTPS; none when it was refused.
zelno::test::Socket httpTunnel(std::uint16_t proxyPort, std::uint16_t port) {
    auto socket = zelno::test::connectLoopback(proxyPort);
    const auto target = "127.0.0.1:" + std::to_string(port);
    if (!zelno::test::sendAll(socket, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n") ||
        !zelno::test::requestHead(socket).starts_with("HTTP/1.1 200")) {
        return zelno::test::Socket();
    }
    return socket;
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

// An HTTP server on 127.0.0.1 that serves many clients at once, as a site does: a connection that stalls holds up no
// other.
class ConcurrentHttpServer {
public:
    explicit ConcurrentHttpServer(std::string body)
        : body_(std::move(body)) {
        // Several threads wait for a client: the one that does not get it must not block.
        fcntl(listener_.fd(), F_SETFL, O_NONBLOCK);
        for (int i = 0; i < kThreads; ++i) {
            threads_.emplace_back([this](const std::stop_token& stop) { serve(stop); });
        }
    }
    std::uint16_t port() const { return listener_.port(); }

private:
    static constexpr int kThreads = 16;

    void serve(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd watched{listener_.fd(), POLLIN, 0};
            if (poll(&watched, 1, 50) <= 0) {
                continue;
            }
            const zelno::test::Socket client(accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.valid()) {
                continue;
            }
            const timeval limit{.tv_sec = 10, .tv_usec = 0};
            setsockopt(client.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            zelno::test::requestHead(client);
            zelno::test::sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                             "\r\nConnection: close\r\n\r\n" + body_);
        }
    }

    std::string body_;
    zelno::test::LoopbackListener listener_;
    std::vector<std::jthread> threads_;
};

enum class Outcome { Answered, Failed, Hung };

// One page through a proxy, as SOCKS5 or as an HTTP proxy. Hung: nothing came for `limit` at some step; failed: the
// proxy closed, refused or answered with an error.
Outcome fetchOnce(std::uint16_t proxyPort, bool socks, std::uint16_t targetPort, std::chrono::seconds limit) {
    const zelno::test::Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(proxyPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval wait{.tv_sec = static_cast<time_t>(limit.count()), .tv_usec = 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
    if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return errno == EINPROGRESS || errno == EAGAIN ? Outcome::Hung : Outcome::Failed;
    }
    std::optional<Outcome> ended;
    // Exactly `count` bytes, else how it ended.
    const auto receive = [&](std::size_t count) {
        std::string bytes;
        char chunk[4096];
        while (bytes.size() < count) {
            const auto n = recv(socket.fd(), chunk, std::min(sizeof(chunk), count - bytes.size()), 0);
            if (n <= 0) {
                ended = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Outcome::Hung : Outcome::Failed;
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
        return bytes;
    };
    const std::string target = "127.0.0.1:" + std::to_string(targetPort);
    if (socks) {
        if (!zelno::test::sendAll(socket, std::string("\x05\x01\x00", 3)) || receive(2) != std::string("\x05\x00", 2) ||
            !zelno::test::sendAll(socket,
                                  std::string("\x05\x01\x00", 3) + zelno::test::socksLoopbackAddress(targetPort)) ||
            receive(10).substr(0, 2) != std::string("\x05\x00", 2) ||
            !zelno::test::sendAll(socket, "GET / HTTP/1.1\r\nHost: " + target + "\r\n\r\n")) {
            return ended.value_or(Outcome::Failed);
        }
    } else if (!zelno::test::sendAll(socket, "GET http://" + target + "/ HTTP/1.1\r\nHost: " + target + "\r\n\r\n")) {
        return Outcome::Failed;
    }
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && !ended) {
        head += receive(1);
    }
    if (ended) {
        return *ended;
    }
    const auto field = head.find("Content-Length: ");
    if (!head.starts_with("HTTP/1.1 200") || field == std::string::npos) {
        return Outcome::Failed;
    }
    receive(std::stoul(head.substr(field + 16)));
    return ended.value_or(Outcome::Answered);
}

// Requests through a proxy by a few clients at once, half as SOCKS5 and half as HTTP, each asking again as soon as it
// has its answer, and at once after a failure.
class RequestLoad {
public:
    struct Counts {
        int answered = 0;
        int failed = 0;
        // Answered right after a failure.
        int retriesAnswered = 0;
        int hung = 0;
        double longestFailureMs = 0;

        Counts& operator+=(const Counts& other) {
            answered += other.answered;
            failed += other.failed;
            retriesAnswered += other.retriesAnswered;
            hung += other.hung;
            longestFailureMs = std::max(longestFailureMs, other.longestFailureMs);
            return *this;
        }
        std::string text() const {
            char line[160];
            std::snprintf(line, sizeof(line), "%d answered, %d hung, %d failed (longest %.0f ms; %d retries answered)",
                          answered, hung, failed, longestFailureMs, retriesAnswered);
            return line;
        }
    };

    RequestLoad(std::uint16_t socksPort, std::uint16_t httpPort, std::uint16_t targetPort, int clients,
                std::chrono::seconds limit) {
        for (int i = 0; i < clients; ++i) {
            clients_.emplace_back([=, this](const std::stop_token& stop) {
                Counts counts;
                bool retrying = false;
                while (!stop.stop_requested()) {
                    const bool socks = i % 2 == 0;
                    const auto began = Clock::now();
                    const auto outcome = fetchOnce(socks ? socksPort : httpPort, socks, targetPort, limit);
                    counts.answered += outcome == Outcome::Answered;
                    counts.retriesAnswered += retrying && outcome == Outcome::Answered;
                    counts.hung += outcome == Outcome::Hung;
                    retrying = outcome == Outcome::Failed;
                    if (retrying) {
                        ++counts.failed;
                        counts.longestFailureMs = std::max(counts.longestFailureMs, millisecondsSince(began));
                    }
                }
                std::lock_guard lock(mutex_);
                counts_ += counts;
            });
        }
    }

    // Stops the clients once their requests ended.
    Counts finish() {
        clients_.clear();
        return counts_;
    }

private:
    std::mutex mutex_;
    Counts counts_;
    std::vector<std::jthread> clients_;
};

// The steps that failed, each under the name of the step under way then, in the order they first failed.
class FailedSteps {
public:
    // Names the step under way.
    void during(std::string step) { step_ = std::move(step); }
    // Counts `failures` (true for one) against the step under way.
    FailedSteps& operator+=(int failures) {
        if (failures > 0) {
            total_ += failures;
            const auto named = std::ranges::find(steps_, step_, &std::pair<std::string, int>::first);
            (named == steps_.end() ? steps_.emplace_back(step_, 0) : *named).second += failures;
        }
        return *this;
    }
    int count() const { return total_; }
    // "failed steps: 0", or with the steps: "failed steps: 3 (download through mixed HTTP; requests during switches:
    // 2)".
    std::string text() const {
        std::string names;
        for (const auto& [step, failures] : steps_) {
            names += (names.empty() ? "" : "; ") + step + (failures > 1 ? ": " + std::to_string(failures) : "");
        }
        return "failed steps: " + std::to_string(total_) + (names.empty() ? "" : " (" + names + ")");
    }

private:
    std::string step_ = "set-up";
    std::vector<std::pair<std::string, int>> steps_;
    int total_ = 0;
};

// A plain v2ray client to the same server through vmess: SOCKS and HTTP inbounds, nothing else.
std::string vmessReferenceClient(std::uint16_t socksPort, std::uint16_t httpPort, std::uint16_t vmessPort) {
    auto config = nlohmann::json::parse(referenceClient(socksPort, httpPort, 0));
    config["outbounds"] = {{{"protocol", "vmess"},
                            {"settings",
                             {{"vnext",
                               {{{"address", "127.0.0.1"},
                                 {"port", vmessPort},
                                 {"users", {{{"id", kLoopbackUserId}, {"alterId", 0}, {"security", "auto"}}}}}}}}}}};
    return config.dump();
}

// Every thread of each process on `cpus`.
void pin(const std::vector<pid_t>& pids, const cpu_set_t& cpus) {
    for (const auto pid : pids) {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            sched_setaffinity(std::stoi(task.path().filename().string()), sizeof(cpus), &cpus);
        }
    }
}

// Requests through the mixed port by four clients of the user's for a while, with `beside` going on meanwhile.
RequestLoad::Counts userRequests(std::uint16_t mixedPort, std::uint16_t site, const std::function<void()>& beside) {
    RequestLoad load(mixedPort, mixedPort, site, 4, 5s);
    beside();
    return load.finish();
}

// Medians over rounds of the user's requests through the mixed port: alone, beside five other users each holding
// as many connections as they can open, and beside another user opening and closing connections on processors the
// user's side does not run on (the core, its engine, the server and the user's clients), as fast as it can and at
// 19,000 a second. The failed steps.
int otherUsers(std::uint16_t mixedPort, pid_t core, pid_t server, int rounds) {
    constexpr auto kWindow = 4s;
    const auto processors = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int cpu = 0; cpu < processors; ++cpu) {
        CPU_SET(cpu, &all);
    }
    // The churn gets a quarter of the processors, at least one; the core, its engine and the user's clients the rest.
    cpu_set_t churnCpus;
    cpu_set_t userCpus;
    CPU_ZERO(&churnCpus);
    CPU_ZERO(&userCpus);
    const int churnCount = std::max(1, processors / 4);
    for (int cpu = 0; cpu < processors; ++cpu) {
        CPU_SET(cpu, cpu >= processors - churnCount ? &churnCpus : &userCpus);
    }
    if (processors < 2) {
        std::printf("requests beside other users: not measured (one processor)\n");
        return 0;
    }
    const auto userSide = [&] {
        auto pids = processTree(core);
        pids.push_back(server);
        return pids;
    };
    pin(userSide(), userCpus);
    sched_setaffinity(0, sizeof(userCpus), &userCpus);
    const ConcurrentHttpServer site(kBody);
    const auto sleep = [&] { std::this_thread::sleep_for(kWindow); };
    std::vector<double> alone;
    std::vector<double> crowded;
    // The most connections a second the churn of the issue that asked for this measurement reached, 305,000 in 16 s.
    constexpr long kMeasuredChurn = 19'000;
    std::vector<double> churned;
    std::vector<double> churns;
    std::vector<double> paced;
    // Beside another user flooding a UDP association of the user's, before its client is known and after: the user's
    // requests, and the core's processor time a second.
    std::array<std::vector<double>, 2> flooded;
    std::array<std::vector<double>, 2> floodProcessor;
    int floodFailed = 0;
    int crowdedFailed = 0;
    int churnedFailed = 0;
    int hung = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto by = [&](const RequestLoad::Counts& counts) {
            hung += counts.hung;
            return counts.answered / std::chrono::duration<double>(kWindow).count();
        };
        alone.push_back(by(userRequests(mixedPort, site.port(), sleep)));
        {
            std::vector<std::unique_ptr<zelno::test::ForeignFlood>> holding;
            for (const uid_t user : {65534, 65533, 65532, 65531, 65530}) {
                holding.push_back(std::make_unique<zelno::test::ForeignFlood>(mixedPort, 1000, user));
            }
            const auto counts = userRequests(mixedPort, site.port(), sleep);
            crowdedFailed += counts.failed;
            crowded.push_back(by(counts) / std::max(alone.back(), 1.0));
        }
        std::optional<long> opened;
        const auto counts = userRequests(mixedPort, site.port(), [&] {
            const zelno::test::ForeignChurn churn(mixedPort, kWindow, churnCpus);
            opened = churn.opened();
        });
        churnedFailed += counts.failed;
        churned.push_back(by(counts) / std::max(alone.back(), 1.0));
        churns.push_back(static_cast<double>(opened.value_or(0)) / std::chrono::duration<double>(kWindow).count());
        const auto pacedCounts = userRequests(mixedPort, site.port(), [&] {
            const zelno::test::ForeignChurn churn(mixedPort, kWindow, churnCpus, kMeasuredChurn);
        });
        churnedFailed += pacedCounts.failed;
        paced.push_back(by(pacedCounts) / std::max(alone.back(), 1.0));
        for (const bool known : {false, true}) {
            sockaddr_in relay{};
            const auto association = zelno::test::socks5Request(mixedPort, 0x03, 0, &relay);
            const zelno::test::Socket client(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            const auto datagram = std::string(3, '\0') + zelno::test::socksLoopbackAddress(9) + "flood";
            if (known) {
                sendto(client.fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&relay),
                       sizeof(relay));
            }
            const long ticks = processorTicks(core);
            const auto floodCounts = userRequests(mixedPort, site.port(), [&] {
                const zelno::test::ForeignDatagramFlood flood(relay, datagram, kWindow, churnCpus);
            });
            floodFailed += floodCounts.failed;
            flooded[known].push_back(by(floodCounts) / std::max(alone.back(), 1.0));
            floodProcessor[known].push_back(static_cast<double>(processorTicks(core) - ticks) /
                                            static_cast<double>(sysconf(_SC_CLK_TCK)) /
                                            std::chrono::duration<double>(kWindow).count());
        }
    }
    pin(userSide(), all);
    sched_setaffinity(0, sizeof(all), &all);
    std::printf("requests beside other users, %d rounds of %lld s, medians: alone %.0f/s; beside five holding "
                "connections %.2fx of that (%d failed in all); beside one opening and closing connections on %d "
                "processors of its own, %ld/s %.2fx and as fast as it can (%.0f/s) %.2fx (%d failed in all); %d hung\n",
                rounds, static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kWindow).count()),
                median(alone), median(crowded), crowdedFailed, churnCount, kMeasuredChurn, median(paced),
                median(churns), median(churned), churnedFailed, hung);
    std::printf("requests beside another user flooding a UDP association of the user's from 256 ports, medians: before "
                "its client is known %.2fx (the core's processor %.2f s/s), after %.2fx (%.2f s/s); %d failed in all\n",
                median(flooded[0]), median(floodProcessor[0]), median(flooded[1]), median(floodProcessor[1]),
                floodFailed);
    return crowdedFailed + churnedFailed + floodFailed + hung > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
    const int downloads = argc > 2 ? std::atoi(argv[2]) : 5;
    const int outbounds = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int delayRounds = argc > 4 ? std::atoi(argv[4]) : 3;
    const int switches = argc > 5 ? std::atoi(argv[5]) : 50;
    const auto idleWindow = std::chrono::seconds(argc > 6 ? std::atoi(argv[6]) : 20);
    const int loadedSwitches = argc > 7 ? std::atoi(argv[7]) : 60;
    const int loadedRestarts = argc > 8 ? std::atoi(argv[8]) : 20;
    auto setUp = EngineBenchSetUp::make("engine-bench", kBody);
    if (!setUp) {
        return setUp.error();
    }
    auto& bench = **setUp;
    auto& core = bench.core;
    const auto& server = bench.server;
    const auto mixedPort = bench.mixedPort;
    FailedSteps failed;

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
    // Each way's processes: the core and its engine, or the plain client; the server's share is the same for all.
    const auto ours = [&] { return processTree(core.pid()); };
    const auto theirs = [&] { return std::vector<pid_t>{reference.pid()}; };
    struct Way {
        const char* name;
        std::function<double()> once;
        std::function<std::vector<pid_t>()> processes;
        std::vector<double> figures;
        std::vector<double> secondsPerGiB;
    };
    std::vector<Way> ways{
        {"direct", [&] { return throughput(zelno::test::connectLoopback(bulk.port()), size); }, {}, {}, {}},
        {"mixed SOCKS5",
         [&] { return throughput(zelno::test::socks5Request(mixedPort, 0x01, bulk.port()), size); },
         ours,
         {},
         {}},
        {"v2ray SOCKS5",
         [&] { return throughput(zelno::test::socks5Request(referenceSocks, 0x01, bulk.port()), size); },
         theirs,
         {},
         {}},
        {"mixed HTTP GET",
         [&] { return throughput(zelno::test::connectLoopback(mixedPort), size, proxiedUrl); },
         ours,
         {},
         {}},
        {"v2ray HTTP GET",
         [&] { return throughput(zelno::test::connectLoopback(referenceHttp), size, proxiedUrl); },
         theirs,
         {},
         {}},
        {"mixed HTTP CONNECT", [&] { return throughput(httpTunnel(mixedPort, bulk.port()), size); }, ours, {}, {}},
        {"v2ray HTTP CONNECT",
         [&] { return throughput(httpTunnel(referenceHttp, bulk.port()), size); },
         theirs,
         {},
         {}},
    };
    const auto ticksOf = [](const std::vector<pid_t>& pids) {
        long ticks = 0;
        for (const auto pid : pids) {
            ticks += processorTicks(pid);
        }
        return ticks;
    };
    for (int round = 0; round < downloads; ++round) {
        for (auto& way : ways) {
            failed.during(std::string("download through ") + way.name);
            const auto pids = way.processes ? way.processes() : std::vector<pid_t>{};
            const auto ticksBefore = ticksOf(pids);
            way.figures.push_back(way.once());
            failed += way.figures.back() == 0.0;
            way.secondsPerGiB.push_back(static_cast<double>(ticksOf(pids) - ticksBefore) /
                                        static_cast<double>(sysconf(_SC_CLK_TCK)) * 1024.0 /
                                        static_cast<double>(mebibytes));
        }
    }
    const auto ratio = [&](std::size_t ours, std::size_t theirs, auto figures) {
        const auto reference = median(ways[theirs].*figures);
        return reference > 0 ? median(ways[ours].*figures) / reference : 0.0;
    };
    std::printf("throughput, %zu MiB x %d, MiB/s:", mebibytes, downloads);
    for (const auto& way : ways) {
        std::printf(" %s %.0f;", way.name, median(way.figures));
    }
    std::printf("\nprocessor time per GiB, s (the core and its engine, or the plain client):");
    for (const auto& way : ways) {
        if (way.processes) {
            std::printf(" %s %.2f;", way.name, median(way.secondsPerGiB));
        }
    }
    std::printf("\nmixed port against v2ray's own inbound: SOCKS5 ratio %.3f, HTTP GET ratio %.3f, HTTP CONNECT ratio "
                "%.3f; processor time per GiB: SOCKS5 %.2fx, HTTP GET %.2fx, HTTP CONNECT %.2fx\n",
                ratio(1, 2, &Way::figures), ratio(3, 4, &Way::figures), ratio(5, 6, &Way::figures),
                ratio(1, 2, &Way::secondsPerGiB), ratio(3, 4, &Way::secondsPerGiB), ratio(5, 6, &Way::secondsPerGiB));

    // The user's requests beside other local users, who can reach the mixed port but must not crowd the user out.
    if (geteuid() == 0 && downloads > 0) {
        failed.during("requests beside other users");
        failed += otherUsers(mixedPort, core.pid(), server.process.pid(), downloads);
    } else {
        std::printf("requests beside other users: not measured (it takes the superuser)\n");
    }

    // Idle: connected, the delay known, the traffic figures read; after a settling time.
    if (idleWindow.count() > 0) {
        failed.during("delay test before the idle measure");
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
    failed.during("stop after the throughput");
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
    failed.during("delay test of " + std::to_string(outbounds) + " outbounds");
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
        failed.during("switch to " + tag);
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

    // The same group behind the extra-security chain through a profile of one outbound to the same server, with that
    // server up and then (the chain profile naming a port nobody listens on) down: every delay goes through the chain.
    const std::string hopProfiles[] = {
        bench.writeProfile("hop",
                           nlohmann::ordered_json{{"outbounds", {shadowsocksOutbound("hop", server.ssPort)}}}.dump()),
        bench.writeProfile(
            "dead-hop",
            nlohmann::ordered_json{
                {"outbounds", {shadowsocksOutbound("hop", zelno::corelib::CoreServer::freeLoopbackPort())}}}
                .dump())};
    for (const auto& hop : hopProfiles) {
        const auto id = std::filesystem::path(hop).stem().string();
        failed.during("start behind the extra-security chain \"" + id + "\"");
        failed += !core.stop();
        failed += !core.setOptions({{"mixed-port", mixedPort},
                                    {"connection-test-url", bench.target.url()},
                                    {"log-level", "warning"},
                                    {"chain-status", "extra_security"},
                                    {"extra-security", {{"mode", "profile"}, {"profile", {{"id", id}}}}}})
                       .empty();
        began = Clock::now();
        if (!core.start(manyPath)) {
            std::fprintf(stderr, "the core did not start the engine behind the chain \"%s\"\n", id.c_str());
            return 1;
        }
        const double chainedStart = millisecondsSince(began);
        std::vector<double> chainedTests;
        failed.during("delay test behind the extra-security chain \"" + id + "\"");
        for (int round = 0; round < delayRounds; ++round) {
            began = Clock::now();
            failed += !core.urlTest("select");
            chainedTests.push_back(millisecondsSince(began));
        }
        const auto [delays, timeouts] = core.delaysAndTimeouts();
        std::printf(
            "%d outbounds behind the extra-security chain \"%s\": start %.0f ms; delay test of all median %.0f ms "
            "of %d; %d of %d delays timed out\n",
            outbounds, id.c_str(), chainedStart, median(chainedTests), delayRounds, timeouts, delays);
    }
    failed.during("start without the chain");
    failed +=
        !core.setOptions(
                 {{"mixed-port", mixedPort}, {"connection-test-url", bench.target.url()}, {"log-level", "warning"}})
             .empty();
    failed += !core.stop() || !core.start(manyPath);

    // Requests while the outbound switches among the shadowsocks outbounds, the protocol of the plain client beside
    // them: four clients through the mixed port and four through the plain client, half of each as SOCKS5 and half as
    // HTTP, a request hung when nothing came for 5 s.
    constexpr auto kHangLimit = 5s;
    const ConcurrentHttpServer site(kBody);
    // The last requests get their time to end or hang.
    const auto finished = [&](RequestLoad& load) {
        std::this_thread::sleep_for(kHangLimit);
        return load.finish();
    };
    // Switches in place among the shadowsocks outbounds, one each 100 ms.
    const auto switchAmongShadowsocks = [&](const std::string& during) {
        for (int done = 0; done < loadedSwitches; ++done) {
            const auto tag = "node-" + std::to_string(2 * ((done * 13 + 2) % std::max(outbounds / 2, 1)));
            failed.during("switch to " + tag + " " + during);
            failed += !core.select(tag);
            std::this_thread::sleep_for(100ms);
        }
    };
    if (loadedSwitches > 0) {
        RequestLoad ours(mixedPort, mixedPort, site.port(), 4, kHangLimit);
        RequestLoad theirs(referenceSocks, referenceHttp, site.port(), 4, kHangLimit);
        switchAmongShadowsocks("during requests");
        const auto ourCounts = finished(ours);
        const auto theirCounts = theirs.finish();
        std::printf("requests during %d switches: mixed port %s; plain v2ray client %s\n", loadedSwitches,
                    ourCounts.text().c_str(), theirCounts.text().c_str());
        failed.during("requests during switches");
        failed += ourCounts.hung;

        // Downloads through the mixed port one after another, as SOCKS5 and as HTTP by turns, while the outbound
        // switches in place: a switch never ends a connection the engine already carries.
        std::atomic<bool> switching{true};
        std::atomic<int> whole{0};
        std::atomic<int> cut{0};
        std::jthread downloading([&] {
            for (int turn = 0; switching; ++turn) {
                const auto got = turn % 2 == 0 ? download(zelno::test::socks5Request(mixedPort, 0x01, bulk.port()))
                                               : download(zelno::test::connectLoopback(mixedPort), proxiedUrl);
                ++(got == size ? whole : cut);
            }
        });
        switchAmongShadowsocks("during downloads");
        switching = false;
        downloading.join();
        std::printf("downloads of %zu MiB during %d switches: %d whole, %d cut\n", mebibytes, loadedSwitches,
                    whole.load(), cut.load());
        failed.during("downloads during switches");
        failed += cut;
    }
    if (loadedSwitches > 0 && outbounds > 1) {
        // Through vmess, without a switch, beside a plain client through vmess: the server's replay filter turns away
        // a few requests as replays and holds them without an answer, whichever client sent them.
        const std::uint16_t vmessSocks = zelno::corelib::CoreServer::freeLoopbackPort();
        const std::uint16_t vmessHttp = zelno::corelib::CoreServer::freeLoopbackPort();
        Child vmessReference({std::string(zelno::corelib::V2rayEngine::kProgram), "-config", "stdin:"}, {},
                             vmessReferenceClient(vmessSocks, vmessHttp, server.vmessPort));
        failed.during("start of the plain client through vmess");
        failed += !waitForPort(vmessSocks) || !waitForPort(vmessHttp) || !core.select("node-1");
        RequestLoad ours(mixedPort, mixedPort, site.port(), 4, kHangLimit);
        RequestLoad theirs(vmessSocks, vmessHttp, site.port(), 4, kHangLimit);
        std::this_thread::sleep_for(loadedSwitches * 100ms);
        const auto ourCounts = finished(ours);
        const auto theirCounts = theirs.finish();
        std::printf("requests through vmess for %.1f s without a switch: mixed port %s; plain v2ray client %s\n",
                    loadedSwitches * 0.1, ourCounts.text().c_str(), theirCounts.text().c_str());
    }
    failed.during("stop after the switches");
    failed += !core.stop();

    // Switches the engine cannot make in place (here: without the package's converter) restart it behind the mixed
    // port; the requests meanwhile, through an engine in this process.
    if (loadedRestarts > 0) {
        zelno::corelib::V2rayEngine restarting(zelno::corelib::translateEngineConfig,
                                               std::string(zelno::corelib::V2rayEngine::kProgram),
                                               "/nonexistent/converter");
        const auto port = zelno::corelib::CoreServer::freeLoopbackPort();
        nlohmann::ordered_json twoShadowsocks{
            {"outbounds", {shadowsocksOutbound("first", server.ssPort), shadowsocksOutbound("second", server.ssPort)}}};
        const auto started = restarting.start({.profile = twoShadowsocks,
                                               .options = {{"mixed-port", port}, {"log-level", "warning"}},
                                               .selected = "first",
                                               .chainProfile = {}});
        failed.during("start of the engine that restarts to switch");
        failed += !started;
        // Two clients, one of each kind: at the rate four reach, the connections the engine holds on to for a while
        // after their clients left fill the mixed port's per-client cap, which would hide what a restart does.
        RequestLoad ours(port, port, site.port(), 2, kHangLimit);
        failed.during("switch that restarts the engine");
        for (int done = 0; done < loadedRestarts && started; ++done) {
            failed += restarting.select(done % 2 == 0 ? "second" : "first").has_value();
            std::this_thread::sleep_for(100ms);
        }
        const auto counts = finished(ours);
        std::printf("requests during %d switches that restart the engine: mixed port %s\n", loadedRestarts,
                    counts.text().c_str());
        failed.during("requests during switches that restart the engine");
        failed += counts.hung;
    }
    std::printf("%s\n", failed.text().c_str());
    return failed.count() == 0 ? 0 : 1;
}
