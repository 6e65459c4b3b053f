#pragma once

// The real engine on loopback for benchmarks: a v2ray server with shadowsocks and vmess inbounds, profiles that point
// at it, the stand-alone core with the real engine as a process of its own driven over gRPC as the app drives it, and
// pages fetched through the mixed port.

#include "core_server.h"
#include "loopback.h"
#include "qcore.grpc.pb.h"
#include "v2ray_engine.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grpcpp/create_channel.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace zelno::bench {

using namespace std::chrono_literals;

inline constexpr auto kLoopbackPassword = "loopback-soak-password";
inline constexpr auto kLoopbackUserId = "5f0e2d1c-3b4a-4c5d-8e6f-7a8b9c0d1e2f";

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
inline std::string serverConfig(std::uint16_t ssPort, std::uint16_t vmessPort) {
    nlohmann::json config;
    config["log"] = {{"loglevel", "warning"}};
    config["inbounds"] = {
        {{"listen", "127.0.0.1"},
         {"port", ssPort},
         {"protocol", "shadowsocks"},
         {"settings", {{"method", "aes-128-gcm"}, {"password", kLoopbackPassword}, {"network", "tcp,udp"}}}},
        {{"listen", "127.0.0.1"},
         {"port", vmessPort},
         {"protocol", "vmess"},
         {"settings", {{"clients", {{{"id", kLoopbackUserId}, {"alterId", 0}}}}}}},
    };
    config["outbounds"] = {{{"protocol", "freedom"}}};
    return config.dump();
}

// Outbounds as Parse stores them, to the server's two inbounds.
inline nlohmann::ordered_json shadowsocksOutbound(const std::string& tag, std::uint16_t port) {
    return {{"type", "shadowsocks"},   {"tag", tag},
            {"server", "127.0.0.1"},   {"server_port", port},
            {"method", "aes-128-gcm"}, {"password", kLoopbackPassword}};
}

inline nlohmann::ordered_json vmessOutbound(const std::string& tag, std::uint16_t port) {
    return {{"type", "vmess"},         {"tag", tag},         {"server", "127.0.0.1"}, {"server_port", port},
            {"uuid", kLoopbackUserId}, {"security", "auto"}, {"alter_id", 0}};
}

// A profile as Parse stores one: both servers under tags of this profile's own.
inline std::string profile(const std::string& name, std::uint16_t ssPort, std::uint16_t vmessPort) {
    nlohmann::ordered_json config;
    config["outbounds"] = {shadowsocksOutbound(name + "-ss", ssPort), vmessOutbound(name + "-vmess", vmessPort)};
    return config.dump();
}

// The body of one answer read up to its length, as a keep-alive client reads it: the engine keeps a connection open
// for a while after the far end closed it, so reading until the close would time the engine's linger.
inline std::optional<std::string> answerBody(const zelno::test::Socket& socket) {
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

inline std::optional<std::string> fetchThroughSocks5(std::uint16_t proxyPort, std::uint16_t targetPort) {
    const auto socket = zelno::test::socks5Request(proxyPort, 0x01, targetPort);
    if (!socket.valid() || !zelno::test::sendAll(socket, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
        return std::nullopt;
    }
    return answerBody(socket);
}

inline std::optional<std::string> fetchThroughHttpProxy(std::uint16_t proxyPort, const std::string& url) {
    const auto socket = zelno::test::connectLoopback(proxyPort);
    if (!socket.valid() || !zelno::test::sendAll(socket, "GET " + url + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
        return std::nullopt;
    }
    return answerBody(socket);
}

inline bool waitForPort(std::uint16_t port) {
    for (int tries = 0; tries < 200; ++tries) {
        if (zelno::test::connectLoopback(port).valid()) {
            return true;
        }
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

// The loopback v2ray server; `listening` is false when it did not come up.
struct LoopbackServer {
    std::uint16_t ssPort = corelib::CoreServer::freeLoopbackPort();
    std::uint16_t vmessPort = corelib::CoreServer::freeLoopbackPort();
    Child process{
        {std::string(corelib::V2rayEngine::kProgram), "-config", "stdin:"}, {}, serverConfig(ssPort, vmessPort)};
    bool listening = waitForPort(ssPort) && waitForPort(vmessPort);
};

// The stand-alone core with the real engine, each call with a deadline that only catches a hang.
class EngineCore {
public:
    // The delay the core reports for an outbound that did not answer in time.
    static constexpr std::int32_t kTimedOutDelay = 65535;

    EngineCore()
        : address_("127.0.0.1:" + std::to_string(corelib::CoreServer::freeLoopbackPort()))
        , process_({(std::filesystem::canonical("/proc/self/exe").parent_path() / "quorvel-core-standalone").string(),
                    address_},
                   {"QUORVEL_CORE_ENGINE=v2ray"}, {})
        , ready_(process_.line().find("serving on") != std::string::npos)
        , stub_(qcore::Core::NewStub(grpc::CreateChannel(address_, grpc::InsecureChannelCredentials()))) {}

    bool ready() const { return ready_; }
    pid_t pid() const { return process_.pid(); }

    // The core's answer to the options; empty when it took them.
    std::string setOptions(const nlohmann::json& options) {
        qcore::ChangeQuorvelSettingsRequest request;
        request.set_quorvelsettingsjson(options.dump());
        qcore::CoreInfoResponse response;
        if (!call(&qcore::Core::Stub::ChangeQuorvelSettings, request, response)) {
            return "no answer";
        }
        return response.messagetype() == qcore::EMPTY ? std::string() : response.message();
    }
    bool start(const std::string& path) { return started(&qcore::Core::Stub::Start, path); }
    bool restart(const std::string& path) { return started(&qcore::Core::Stub::Restart, path); }
    bool select(const std::string& tag) {
        qcore::SelectOutboundRequest request;
        request.set_grouptag("select");
        request.set_outboundtag(tag);
        qcommon::Response response;
        return call(&qcore::Core::Stub::SelectOutbound, request, response) && response.code() == qcommon::OK;
    }
    // Returns once every outbound of the group has a result.
    bool urlTest(const std::string& group) {
        qcore::UrlTestRequest request;
        request.set_tag(group);
        qcommon::Response response;
        return call(&qcore::Core::Stub::UrlTest, request, response) && response.code() == qcommon::OK;
    }
    // How many outbounds of the selector group have a delay, and how many of those timed out, as the core shows them.
    std::pair<int, int> delaysAndTimeouts() {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + 10s);
        const auto reader = stub_->OutboundsInfo(&context, qcommon::Empty());
        qcore::OutboundGroupList groups;
        int delays = 0;
        int timeouts = 0;
        if (reader->Read(&groups) && groups.items_size() > 0) {
            for (const auto& item : groups.items(0).items()) {
                delays += item.urltestdelay() != 0;
                timeouts += item.urltestdelay() >= kTimedOutDelay;
            }
        }
        context.TryCancel();
        reader->Finish();
        return {delays, timeouts};
    }
    bool stop() {
        qcore::CoreInfoResponse response;
        return call(&qcore::Core::Stub::Stop, qcommon::Empty(), response) && response.corestate() == qcore::STOPPED;
    }

    // The traffic figures read as they come, as the app's traffic card reads them, until this goes.
    class TrafficWatch {
    public:
        explicit TrafficWatch(qcore::Core::Stub& stub)
            : reader_(stub.GetSystemInfoStream(&context_, qcommon::Empty()))
            , thread_([this] {
                qcore::SystemInfo info;
                while (reader_->Read(&info)) {
                    ++read_;
                }
            }) {}
        TrafficWatch(const TrafficWatch&) = delete;
        TrafficWatch& operator=(const TrafficWatch&) = delete;
        ~TrafficWatch() {
            context_.TryCancel();
            thread_.join();
            reader_->Finish();
        }
        int read() const { return read_; }

    private:
        grpc::ClientContext context_;
        std::unique_ptr<grpc::ClientReader<qcore::SystemInfo>> reader_;
        std::atomic<int> read_{0};
        std::thread thread_;
    };
    std::unique_ptr<TrafficWatch> watchTraffic() { return std::make_unique<TrafficWatch>(*stub_); }

private:
    template <typename Method, typename Request, typename Response>
    bool call(Method method, const Request& request, Response& response) {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + 120s);
        return ((*stub_).*method)(&context, request, &response).ok();
    }
    bool started(auto method, const std::string& path) {
        qcore::StartRequest request;
        request.set_configpath(path);
        request.set_configname(std::filesystem::path(path).stem().string());
        qcore::CoreInfoResponse response;
        return call(method, request, response) && response.corestate() == qcore::STARTED &&
               response.messagetype() == qcore::EMPTY;
    }

    std::string address_;
    Child process_;
    bool ready_;
    std::unique_ptr<qcore::Core::Stub> stub_;
};

// What a benchmark of the core over the real engine starts from: a scratch folder, a page to fetch, the loopback
// server, and the core with a mixed port of its own and the page as its connection-test URL.
class EngineBenchSetUp {
public:
    // Or the exit code of a benchmark that cannot run: 77 without the engine, else 1, with why on standard error.
    static std::expected<std::unique_ptr<EngineBenchSetUp>, int> make(const std::string& name, std::string body) {
        if (!std::filesystem::exists(std::string(corelib::V2rayEngine::kProgram))) {
            std::fprintf(stderr, "v2ray is not installed: ./scripts/install-deps installs it\n");
            return std::unexpected(77);
        }
        std::unique_ptr<EngineBenchSetUp> setUp(new EngineBenchSetUp(name, std::move(body)));
        if (!setUp->server.listening || !setUp->core.ready()) {
            std::fprintf(stderr, "the loopback v2ray server or the core did not start\n");
            return std::unexpected(1);
        }
        const auto refusal = setUp->core.setOptions(
            {{"mixed-port", setUp->mixedPort}, {"connection-test-url", setUp->target.url()}, {"log-level", "warning"}});
        if (!refusal.empty()) {
            std::fprintf(stderr, "the core refused the options: %s\n", refusal.c_str());
            return std::unexpected(1);
        }
        return setUp;
    }
    EngineBenchSetUp(const EngineBenchSetUp&) = delete;
    EngineBenchSetUp& operator=(const EngineBenchSetUp&) = delete;
    ~EngineBenchSetUp() { std::filesystem::remove_all(folder); }

    // A profile of this text in the scratch folder; its path.
    std::string writeProfile(const std::string& name, const std::string& text) const {
        const auto path = (folder / (name + ".json")).string();
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder;
    test::LoopbackHttpServer target;
    LoopbackServer server;
    EngineCore core;
    std::uint16_t mixedPort = corelib::CoreServer::freeLoopbackPort();

private:
    EngineBenchSetUp(const std::string& name, std::string body)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid())))
        , target(std::move(body)) {
        std::filesystem::create_directories(folder);
    }
};

} // namespace zelno::bench
