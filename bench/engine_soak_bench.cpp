// The core over the real engine, soaked: 500 connect / switch-outbound / disconnect cycles, then 100 profile switches
// while connected, all on loopback with a page fetched through the mixed port at every step. The core runs as a
// process of its own driven over gRPC, as the app drives it; every 50 cycles (and 25 switches) its resident memory,
// threads and open descriptors are printed, and at the end the engine processes left and the failed steps.
//
// usage: engine_soak_bench [cycles] [profile switches]

#include "loopback.h"
#include "qcore.grpc.pb.h"
#include "standin_server.h"
#include "v2ray_engine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grpcpp/create_channel.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using zelno::standin::StandinServer;

constexpr auto kPassword = "loopback-soak-password";
constexpr auto kUserId = "5f0e2d1c-3b4a-4c5d-8e6f-7a8b9c0d1e2f";
constexpr auto kBody = "soak body through the engine";

// A child process of this one, ended (TERM, then KILL) and reaped with its owner.
class Child {
public:
    // Its standard input gets `input` and is closed; its standard output comes back through output().
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
          const std::string& input) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0) {
            std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
            std::perror("write");
        }
        close(in[1]);
        output_ = fdopen(out[0], "r");
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        // Only the process this object started, and only while it is not yet reaped.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            bool reaped = false;
            for (int waited = 0; waited < 50 && !reaped; ++waited) {
                reaped = waitpid(pid_, nullptr, WNOHANG) == pid_;
                if (!reaped) {
                    std::this_thread::sleep_for(100ms);
                }
            }
            if (!reaped) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }
    pid_t pid() const { return pid_; }
    // The next line it wrote; empty once it closed its output.
    std::string line() {
        char buffer[512];
        return std::fgets(buffer, sizeof(buffer), output_) != nullptr ? std::string(buffer) : std::string();
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

// The v2ray server the profiles point at: shadowsocks and vmess, each handing what it carries to the loopback.
std::string serverConfig(std::uint16_t ssPort, std::uint16_t vmessPort) {
    nlohmann::json config;
    config["log"] = {{"loglevel", "warning"}};
    config["inbounds"] = {
        {{"listen", "127.0.0.1"},
         {"port", ssPort},
         {"protocol", "shadowsocks"},
         {"settings", {{"method", "aes-128-gcm"}, {"password", kPassword}, {"network", "tcp,udp"}}}},
        {{"listen", "127.0.0.1"},
         {"port", vmessPort},
         {"protocol", "vmess"},
         {"settings", {{"clients", {{{"id", kUserId}, {"alterId", 0}}}}}}},
    };
    config["outbounds"] = {{{"protocol", "freedom"}}};
    return config.dump();
}

// A profile as Parse stores one: both servers under tags of this profile's own.
std::string profile(const std::string& name, std::uint16_t ssPort, std::uint16_t vmessPort) {
    nlohmann::ordered_json config;
    config["outbounds"] = {
        {{"type", "shadowsocks"},
         {"tag", name + "-ss"},
         {"server", "127.0.0.1"},
         {"server_port", ssPort},
         {"method", "aes-128-gcm"},
         {"password", kPassword}},
        {{"type", "vmess"},
         {"tag", name + "-vmess"},
         {"server", "127.0.0.1"},
         {"server_port", vmessPort},
         {"uuid", kUserId},
         {"security", "auto"},
         {"alter_id", 0}},
    };
    return config.dump();
}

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

// The body of one answer read up to its length, as a keep-alive client reads it: the engine keeps a connection open
// for a while after the far end closed it, so reading until the close would time the engine's linger.
std::optional<std::string> answerBody(const zelno::test::Socket& socket) {
    std::string answer;
    char chunk[4096];
    while (true) {
        const auto end = answer.find("\r\n\r\n");
        if (end != std::string::npos) {
            const auto length = answer.find("Content-Length: ");
            if (length != std::string::npos && length < end) {
                const auto size = std::stoul(answer.substr(length + 16));
                if (answer.size() >= end + 4 + size) {
                    return zelno::test::okBody(answer.substr(0, end + 4 + size));
                }
            }
        }
        const auto n = recv(socket.fd(), chunk, sizeof(chunk), 0);
        if (n <= 0) {
            return std::nullopt;
        }
        answer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> fetchThroughSocks5(std::uint16_t proxyPort, std::uint16_t targetPort) {
    const auto socket = zelno::test::socks5Request(proxyPort, 0x01, targetPort);
    if (!socket.valid() || !zelno::test::sendAll(socket, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
        return std::nullopt;
    }
    return answerBody(socket);
}

std::optional<std::string> fetchThroughHttpProxy(std::uint16_t proxyPort, const std::string& url) {
    const auto socket = zelno::test::connectLoopback(proxyPort);
    if (!socket.valid() || !zelno::test::sendAll(socket, "GET " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
        return std::nullopt;
    }
    return answerBody(socket);
}

bool waitForPort(std::uint16_t port) {
    for (int tries = 0; tries < 200; ++tries) {
        if (zelno::test::connectLoopback(port).valid()) {
            return true;
        }
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 500;
    const int switches = argc > 2 ? std::atoi(argv[2]) : 100;
    if (!std::filesystem::exists(std::string(zelno::standin::V2rayEngine::kProgram))) {
        std::fprintf(stderr, "v2ray is not installed: ./scripts/install-deps installs it\n");
        return 77;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("engine-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    zelno::test::LoopbackHttpServer target(kBody);
    const auto ssPort = StandinServer::freeLoopbackPort();
    const auto vmessPort = StandinServer::freeLoopbackPort();
    Child server({std::string(zelno::standin::V2rayEngine::kProgram), "-config", "stdin:"}, {},
                 serverConfig(ssPort, vmessPort));
    if (!waitForPort(ssPort) || !waitForPort(vmessPort)) {
        std::fprintf(stderr, "the loopback v2ray server did not listen\n");
        return 1;
    }
    const std::string profiles[2] = {(folder / "first.json").string(), (folder / "second.json").string()};
    std::ofstream(profiles[0]) << profile("first", ssPort, vmessPort);
    std::ofstream(profiles[1]) << profile("second", ssPort, vmessPort);

    const auto address = "127.0.0.1:" + std::to_string(StandinServer::freeLoopbackPort());
    const auto binary = std::filesystem::canonical("/proc/self/exe").parent_path() / "quorvel-core-standin";
    Child core({binary.string(), address}, {"QSTANDIN_ENGINE=v2ray"}, {});
    if (core.line().find("serving on") == std::string::npos) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }
    const auto stub = qcore::Core::NewStub(grpc::CreateChannel(address, grpc::InsecureChannelCredentials()));
    const auto mixedPort = StandinServer::freeLoopbackPort();

    const auto call = [&](auto method, const auto& request, auto& response) {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + 20s);
        return ((*stub).*method)(&context, request, &response).ok();
    };
    {
        qcore::ChangeQuorvelSettingsRequest request;
        request.set_quorvelsettingsjson(nlohmann::json{
            {"mixed-port", mixedPort},
            {"connection-test-url", target.url()},
            {"log-level", "warning"}}.dump());
        qcore::CoreInfoResponse response;
        if (!call(&qcore::Core::Stub::ChangeQuorvelSettings, request, response) ||
            response.messagetype() != qcore::EMPTY) {
            std::fprintf(stderr, "the core refused the options: %s\n", response.message().c_str());
            return 1;
        }
    }
    const auto started = [&](auto method, const std::string& path) {
        qcore::StartRequest request;
        request.set_configpath(path);
        request.set_configname(std::filesystem::path(path).stem().string());
        qcore::CoreInfoResponse response;
        return call(method, request, response) && response.corestate() == qcore::STARTED &&
               response.messagetype() == qcore::EMPTY;
    };
    const auto select = [&](const std::string& tag) {
        qcore::SelectOutboundRequest request;
        request.set_grouptag("select");
        request.set_outboundtag(tag);
        qcommon::Response response;
        return call(&qcore::Core::Stub::SelectOutbound, request, response) && response.code() == qcommon::OK;
    };
    const auto stopped = [&] {
        qcore::CoreInfoResponse response;
        return call(&qcore::Core::Stub::Stop, qcommon::Empty(), response) && response.corestate() == qcore::STOPPED;
    };
    // The client loop: a page through the mixed port, as SOCKS5 and as an HTTP proxy.
    const auto carries = [&] {
        return fetchThroughSocks5(mixedPort, target.port()) == kBody &&
               fetchThroughHttpProxy(mixedPort, target.url()) == kBody;
    };

    std::printf("core pid %d, v2ray %s, mixed port %u\n", core.pid(),
                std::string(zelno::standin::V2rayEngine::kProgram).c_str(), mixedPort);
    Sample baseline = sampleOf(core.pid());
    print("start", 0, baseline, baseline, 0);
    int failed = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const bool ok = started(&qcore::Core::Stub::Start, profiles[0]) && carries() && select("first-vmess") &&
                        carries() && select("first-ss") && carries();
        // Stopped in any case, so one failure does not fail the cycles after it.
        if (!(stopped() && ok)) {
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
    if (!started(&qcore::Core::Stub::Start, profiles[0])) {
        ++failedSwitches;
    }
    for (int done = 1; done <= switches; ++done) {
        if (!started(&qcore::Core::Stub::Restart, profiles[done % 2]) || !carries()) {
            ++failedSwitches;
            std::printf("profile switch %d failed\n", done);
        }
        if (done % 25 == 0) {
            print("switches", done, sampleOf(core.pid()), baseline, failedSwitches);
        }
    }
    if (!stopped()) {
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
    std::filesystem::remove_all(folder);
    // The goal: memory flat within 5 MiB after the first 50 cycles, nothing leaked, nothing failed.
    const bool flat = last.residentKiB - baseline.residentKiB <= 5 * 1024;
    const bool leaked = last.threads > baseline.threads || last.descriptors > baseline.descriptors || engines != 0;
    return failed == 0 && failedSwitches == 0 && flat && !leaked ? 0 : 1;
}
