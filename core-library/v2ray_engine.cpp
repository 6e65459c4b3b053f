#include "v2ray_engine.h"

#include "engine_directory.h"
#include "engine_door.h"
#include "engine_handler.grpc.pb.h"
#include "freed_memory.h"
#include "mixed_port.h"
#include "unix_socket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/wire_format_lite.h>
#include <grpcpp/create_channel.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zelno::corelib {
namespace {

// `json` printed compactly into a text that is given its length first: grown as it is printed, a text of megabytes is
// copied at each doubling and briefly held three times over.
std::string dumpedAtItsSize(const nlohmann::ordered_json& json) {
    struct Counter final : nlohmann::detail::output_adapter_protocol<char> {
        void write_character(char) override { ++size; }
        void write_characters(const char*, std::size_t length) override { size += length; }
        std::size_t size = 0;
    };
    const auto counter = std::make_shared<Counter>();
    nlohmann::detail::serializer<nlohmann::ordered_json>(counter, ' ').dump(json, false, false, 0);
    std::string text;
    text.reserve(counter->size);
    nlohmann::detail::serializer<nlohmann::ordered_json>(nlohmann::detail::output_adapter<char>(text), ' ')
        .dump(json, false, false, 0);
    return text;
}

using namespace std::chrono_literals;

constexpr auto kApiSocket = "api.sock";
// The engine's inbounds take ports from here up to where the system's range for connections begins.
constexpr std::uint32_t kLowestInboundPort = 10000;
// A start whose inbound port another program took first is tried again on other ports, this often in all.
constexpr int kStartAttempts = 3;
// How v2ray says, at the warning level, that every inbound listens: "v2ray.com/core: V2Ray 4.34.0 started".
constexpr std::string_view kStartedLine = "v2ray.com/core: V2Ray ";
// Enough for the rest of a HEAD answer; a far end that keeps the connection open costs a probe no more.
constexpr std::chrono::milliseconds kProbeDrainLimit{500};

// The API listens on a Unix socket in the private directory, never on a port any local user could reach: whatever
// API inbound the translation made gives way to that one, whose rule comes first.
void placeApiOnSocket(nlohmann::ordered_json& config, const std::string& socket) {
    const auto isApi = [](const nlohmann::ordered_json& entry) {
        const auto tag = entry.find("tag");
        const auto inboundTags = entry.find("inboundTag");
        return (tag != entry.end() && *tag == kEngineApiInboundTag) ||
               (inboundTags != entry.end() && inboundTags->is_array() && inboundTags->size() == 1 &&
                inboundTags->front() == kEngineApiInboundTag);
    };
    auto& inbounds = config["inbounds"];
    auto& rules = config["routing"]["rules"];
    if (!inbounds.is_array()) {
        inbounds = nlohmann::ordered_json::array();
    }
    if (!rules.is_array()) {
        rules = nlohmann::ordered_json::array();
    }
    inbounds.erase(std::remove_if(inbounds.begin(), inbounds.end(), isApi), inbounds.end());
    rules.erase(std::remove_if(rules.begin(), rules.end(), isApi), rules.end());
    inbounds.push_back({{"tag", kEngineApiInboundTag},
                        {"listen", socket},
                        {"protocol", "dokodemo-door"},
                        {"settings", {{"address", "127.0.0.1"}, {"network", "unix"}}}});
    nlohmann::ordered_json rule = {{"type", "field"},
                                   {"inboundTag", nlohmann::ordered_json::array({kEngineApiInboundTag})},
                                   {"outboundTag", kEngineApiTag}};
    rules.insert(rules.begin(), std::move(rule));
}

// 32 random hexadecimal digits.
std::string secretText() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const auto n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            break;
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
    }
    return text;
}

MixedPort::Inbounds mixedPortInbounds(const EngineListeners& listeners, std::shared_ptr<EngineDoor> door = nullptr) {
    return {.port = listeners.inboundPort, .password = listeners.password, .door = std::move(door)};
}

// `port` on 127.0.0.1, or one the system chooses for 0, if it can be listened on now; 0 when not.
std::uint16_t listenable(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    // As the engine binds: a connection of an earlier run's still closing does not hold the port.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// Two ports on 127.0.0.1 that nothing holds now, below the range the system hands out to connections, so that no
// program's connection takes one before the engine listens there; from that range when it leaves no room below.
std::optional<std::uint16_t> freeInboundPort() {
    std::uint32_t firstEphemeral = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> firstEphemeral;
    const bool roomBelow = firstEphemeral > kLowestInboundPort + 1000;
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::uint32_t> below(kLowestInboundPort, roomBelow ? firstEphemeral - 1 : 65535);
    for (int tried = 0; tried < 128; ++tried) {
        if (const auto port = listenable(roomBelow && tried < 64 ? static_cast<std::uint16_t>(below(random)) : 0)) {
            return port;
        }
    }
    return std::nullopt;
}

std::string describeExit(int code, const std::string& reason) {
    std::string text = code > 128 && code < 160 ? "engine was ended by signal " + std::to_string(code - 128)
                                                : "engine exited with code " + std::to_string(code);
    return reason.empty() ? text : text + ": " + reason;
}

struct TestTarget {
    std::string host;
    std::string hostAndPort;
    std::string url;
};

// An https test URL is asked for over http on the same host: the probe measures the way through the outbound, not a
// TLS handshake with the test host.
TestTarget testTargetOf(std::string url) {
    if (url.starts_with("https://")) {
        url = "http://" + url.substr(8);
    }
    if (!url.starts_with("http://")) {
        url = std::string(V2rayEngine::kDefaultTestUrl);
    }
    const auto rest = url.substr(7);
    const auto slash = rest.find('/');
    TestTarget target;
    target.hostAndPort = rest.substr(0, slash);
    target.host = target.hostAndPort;
    target.url = slash == std::string::npos ? url + "/" : url;
    return target;
}

EngineLogLine stampedEngineLogLine(std::string_view line) {
    // "2026/12/15 14:57:05 [Warning] v2ray.com/core: V2Ray 4.34.0 started" or, for an access line, the same without
    // a level; anything else (the banner, a crash report) is kept whole.
    const bool stamped = line.size() > 20 && line[4] == '/' && line[7] == '/' && line[10] == ' ' && line[13] == ':' &&
                         line[16] == ':' && line[19] == ' ';
    if (!stamped) {
        return {qcore::INFO, std::string(line)};
    }
    line.remove_prefix(20);
    static constexpr std::pair<std::string_view, qcore::LogLevel> kLevels[] = {
        {"[Debug] ", qcore::DEBUG},
        {"[Info] ", qcore::INFO},
        {"[Warning] ", qcore::WARNING},
        {"[Error] ", qcore::ERROR},
    };
    for (const auto& [tag, level] : kLevels) {
        if (line.starts_with(tag)) {
            return {level, std::string(line.substr(tag.size()))};
        }
    }
    return {qcore::INFO, std::string(line)};
}

} // namespace

EngineLogLine engineLogLine(std::string_view line) {
    auto read = stampedEngineLogLine(line);
    // A connection the other end closed first is how connections end, the delay probes' among them: no warning.
    if (read.level == qcore::WARNING &&
        (read.message.ends_with("io: read/write on closed pipe") || read.message.ends_with("broken pipe"))) {
        read.level = qcore::DEBUG;
    }
    return read;
}

// What the engine said last that explains a failure, kept across the reading thread and the core's.
struct V2rayEngine::Output {
    std::mutex mutex;
    std::string reason;
    // It said it runs: every inbound listens.
    bool ready = false;
    bool started = false;
};

// The user's traffic as the mixed port counts it: nothing is asked of the engine, whose own counters would slow every
// connection down.
struct V2rayEngine::Counters {
    EngineTraffic read(const MixedPort::Totals& totals) {
        std::lock_guard lock(mutex);
        const auto now = std::chrono::steady_clock::now();
        // The figures of the last second are the growth since the previous reading a second or more ago.
        if (!sampledAt || now - *sampledAt >= std::chrono::seconds(1)) {
            figures.uplink = totals.uplink - figures.uplinkTotal;
            figures.downlink = totals.downlink - figures.downlinkTotal;
            figures.uplinkTotal = totals.uplink;
            figures.downlinkTotal = totals.downlink;
            sampledAt = now;
        }
        return figures;
    }

    std::mutex mutex;
    std::optional<std::chrono::steady_clock::time_point> sampledAt;
    EngineTraffic figures;
};

// Each outbound of the configuration by its tag, as the handler API takes it, converted by the package's converter
// while the engine starts, so that no switch waits for a conversion of the whole configuration. The converted
// configuration is as large as the profile: it waits in a file without a name in the run's own folder, and a switch
// reads the one outbound it takes.
struct V2rayEngine::Handlers {
    using Config = v2ray::core::app::proxyman::command::OutboundHandlerConfig;

    ~Handlers() {
        if (file >= 0) {
            close(file);
        }
    }

    bool ready() {
        std::lock_guard lock(mutex);
        return finished;
    }

    void waitUntil(std::chrono::steady_clock::time_point limit) {
        std::unique_lock lock(mutex);
        converted.wait_until(lock, limit, [this] { return finished; });
    }

    // Waits for the conversion; nothing when it failed, did not end in time or has no such outbound.
    std::optional<Config> find(const std::string& tag) {
        std::unique_lock lock(mutex);
        if (!converted.wait_for(lock, kConvertLimit, [this] { return finished; })) {
            return std::nullopt;
        }
        const auto found = byTag.find(tag);
        if (found == byTag.end()) {
            return std::nullopt;
        }
        std::string bytes(found->second.length, '\0');
        if (pread(file, bytes.data(), bytes.size(), found->second.offset) != static_cast<ssize_t>(bytes.size())) {
            return std::nullopt;
        }
        Config config;
        if (!config.ParseFromString(bytes)) {
            return std::nullopt;
        }
        return config;
    }

    // Appends what the converter wrote; a failed write leaves no outbounds to switch to.
    void write(std::string_view bytes) {
        std::lock_guard lock(mutex);
        while (!failed && !bytes.empty()) {
            const auto done = ::write(file, bytes.data(), bytes.size());
            if (done < 0 && errno == EINTR) {
                continue;
            }
            failed = done <= 0;
            bytes.remove_prefix(done > 0 ? static_cast<std::size_t>(done) : 0);
        }
    }

    // Where each outbound of the written configuration lies, once the converter is done.
    void index(bool converterDone) {
        std::lock_guard lock(mutex);
        if (converterDone && !failed && lseek(file, 0, SEEK_SET) == 0) {
            google::protobuf::io::FileInputStream stream(file);
            google::protobuf::io::CodedInputStream input(&stream);
            if (!indexOutbounds(input)) {
                byTag.clear();
            }
        }
        finished = true;
    }

    struct Place {
        off_t offset = 0;
        std::size_t length = 0;
    };

    std::mutex mutex;
    std::condition_variable converted;
    bool finished = false;
    bool failed = false;
    int file = -1;
    std::map<std::string, Place> byTag;
    std::unique_ptr<ChildProcess> converter;

private:
    bool indexOutbounds(google::protobuf::io::CodedInputStream& input) {
        using google::protobuf::internal::WireFormatLite;
        constexpr auto kOutbound = WireFormatLite::MakeTag(2, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
        constexpr auto kTag = WireFormatLite::MakeTag(1, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
        while (const auto field = input.ReadTag()) {
            if (field != kOutbound) {
                if (!WireFormatLite::SkipField(&input, field)) {
                    return false;
                }
                continue;
            }
            int length = 0;
            if (!input.ReadVarintSizeAsInt(&length)) {
                return false;
            }
            const Place place{.offset = input.CurrentPosition(), .length = static_cast<std::size_t>(length)};
            const auto limit = input.PushLimit(length);
            std::string tag;
            while (const auto inner = input.ReadTag()) {
                if (inner == kTag ? !WireFormatLite::ReadString(&input, &tag)
                                  : !WireFormatLite::SkipField(&input, inner)) {
                    return false;
                }
            }
            if (!input.ConsumedEntireMessage()) {
                return false;
            }
            input.PopLimit(limit);
            byTag.emplace(std::move(tag), place);
        }
        return input.ConsumedEntireMessage();
    }
};

struct V2rayEngine::Run {
    // First, so that it goes last: its lock is held until everything in it is gone.
    std::unique_ptr<EngineDirectory> folder;
    EngineRequest request;
    std::string directory;
    EngineListeners listeners;
    std::map<std::string, std::string> probeSockets;
    TestTarget test;
    std::shared_ptr<Output> output;
    std::unique_ptr<Counters> counters;
    std::unique_ptr<v2ray::core::app::proxyman::command::HandlerService::Stub> handlerService;
    std::shared_ptr<Handlers> handlers = std::make_shared<Handlers>();
    std::unique_ptr<MixedPort> mixedPort;
    std::unique_ptr<ChildProcess> process;
    // Last, so that it ends first: it asks the running engine for an answer now and then.
    std::jthread watch;

    ~Run() {
        // Gone from the watch's own report of an end: it returns from it and touches nothing of the run.
        if (watch.get_id() == std::this_thread::get_id()) {
            watch.request_stop();
            watch.detach();
        }
        mixedPort.reset();
        handlers->converter.reset();
        process.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
};

// What a restart for a switch keeps of the run before it: the mixed port with its clients, and the traffic figures.
struct V2rayEngine::Carried {
    std::unique_ptr<MixedPort> mixedPort;
    std::unique_ptr<Counters> counters;
};

V2rayEngine::V2rayEngine(Translate translate, std::string program, std::string converter)
    : translate_(std::move(translate))
    , program_(std::move(program))
    , converter_(std::move(converter)) {
    // The folders of runs that a kill ended hold the sockets of engines long gone.
    EngineDirectory::removeDeadRuns();
}

V2rayEngine::~V2rayEngine() {
    stop();
}

std::expected<EngineRun, ConfigError> V2rayEngine::start(EngineRequest request) {
    std::lock_guard lock(mutex_);
    stopLocked();
    return startLocked(std::move(request), {});
}

std::expected<EngineRun, ConfigError> V2rayEngine::startLocked(EngineRequest request, Carried carried) {
    for (int attempt = 1;; ++attempt) {
        auto started = startOnce(request, carried);
        // Its ports were free when chosen, and another program took one before the engine listened there.
        if (started || attempt == kStartAttempts ||
            started.error().message.find("bind: address already in use") == std::string::npos) {
            return started;
        }
    }
}

std::expected<EngineRun, ConfigError> V2rayEngine::startOnce(EngineRequest& request, Carried& carried) {
    auto run = std::make_unique<Run>();
    // A start that fails gives back what it was given, and the mixed port it opened, for the next one.
    const auto fail = [&run, &carried](qcore::MessageType type, std::string message) {
        if (run->mixedPort) {
            carried.mixedPort = std::move(run->mixedPort);
        }
        if (run->counters) {
            carried.counters = std::move(run->counters);
        }
        return std::unexpected(ConfigError{.type = type, .message = std::move(message)});
    };
    // Only the mixed port would work, and the user would believe every application's traffic is carried.
    if (const auto tun = request.options.find("enable-tun"); tun != request.options.end() && *tun == true) {
        return fail(qcore::START_SERVICE, std::string(kTunRefusal));
    }
    run->counters = carried.counters ? std::move(carried.counters) : std::make_unique<Counters>();
    auto folder = EngineDirectory::make();
    if (!folder) {
        return fail(qcore::START_SERVICE, folder.error());
    }
    run->folder = std::move(*folder);
    run->directory = run->folder->path();
    const auto port = freeInboundPort();
    if (!port) {
        return fail(qcore::START_SERVICE, "no free port on 127.0.0.1 for the engine's inbound");
    }
    run->listeners.inboundPort = *port;
    run->listeners.password = secretText();
    run->listeners.probeDirectory = run->directory;
    auto translated =
        translate_(request.profile, request.options, run->listeners, request.selected, request.chainProfile);
    if (!translated) {
        return fail(qcore::ERROR_BUILDING_CONFIG, translated.error());
    }
    const auto apiSocket = run->directory + "/" + kApiSocket;
    placeApiOnSocket(translated->config, apiSocket);
    // The line that says it runs is a warning: a quieter level would hide when it is ready. Log listeners still get
    // only the levels they ask for.
    auto& level = translated->config["log"]["loglevel"];
    if (!level.is_string() || level == "error" || level == "none") {
        level = "warning";
    }
    EngineRun served;
    served.unexpressed = translated->unexpressed;
    served.selected = translated->selected;
    for (const auto& outbound : translated->outbounds) {
        if (outbound.refusal) {
            served.refused.emplace(outbound.tag, *outbound.refusal);
        } else {
            run->probeSockets.emplace(outbound.tag, outbound.probeSocket);
        }
    }
    const auto url = request.options.find("connection-test-url");
    run->test = testTargetOf(url != request.options.end() && url->is_string() ? url->get<std::string>()
                                                                              : std::string(kDefaultTestUrl));

    // The mixed port is taken before the engine runs, so a port in use fails the start at once and plainly.
    if (carried.mixedPort) {
        run->mixedPort = std::move(carried.mixedPort);
    } else if (request.options.value("enable-mixed-port", true)) {
        MixedPort::raiseDescriptorLimit();
        const auto lan = request.options.value("allow-connection-from-lan", false);
        const auto password = request.options.value("lan-sharing-password", std::string());
        auto mixed = MixedPort::open(
            lan ? "0.0.0.0" : "127.0.0.1", request.options.value("mixed-port", std::uint16_t{kDefaultMixedPort}),
            mixedPortInbounds(run->listeners),
            lan && !password.empty()
                ? std::optional(MixedPort::Login{.user = std::string(kEngineLanUser), .password = password})
                : std::nullopt,
            translated->clientAddressHeader);
        if (!mixed) {
            return fail(qcore::START_SERVICE, "mixed port: " + mixed.error());
        }
        run->mixedPort = std::move(*mixed);
        // Its clients wait until the engine listens.
        run->mixedPort->hold();
    }

    run->output = std::make_shared<Output>();
    // The run's threads report through a copy that they keep: an owner may let the engine go from an event.
    const auto events = std::make_shared<const EngineEvents>(this->events());
    const auto lines = [output = run->output, events](std::string_view text) {
        auto line = engineLogLine(text);
        // A failure to start comes as a plain line ("Failed to start ...: bind: address already in use").
        if (text.starts_with("main: ") || text.starts_with("panic: ") || text.starts_with("Failed to start") ||
            line.level >= qcore::ERROR) {
            std::lock_guard guard(output->mutex);
            output->reason = line.message;
        }
        if (line.message.starts_with(kStartedLine) && line.message.ends_with(" started")) {
            std::lock_guard guard(output->mutex);
            output->ready = true;
        }
        if (events->log) {
            events->log(line.level, line.message);
        }
    };
    const auto ended = [output = run->output, events](int code) {
        std::string reason;
        {
            std::lock_guard guard(output->mutex);
            if (!output->started) {
                return;
            }
            reason = output->reason;
        }
        if (events->ended) {
            events->ended(describeExit(code, reason));
        }
    };
    // One text, which the engine and the converter both read: the tree would only hold the profile's size once more,
    // and the text goes once both have it.
    auto config = std::make_shared<const std::string>(dumpedAtItsSize(translated->config));
    translated->config = nullptr;
    auto process = ChildProcess::start(program_, {"-config", "stdin:"}, run->directory, config, lines, ended);
    if (!process) {
        return fail(qcore::START_SERVICE, process.error());
    }
    run->process = std::move(*process);
    // With one outbound there is nothing to switch to.
    if (run->probeSockets.size() > 1) {
        convertHandlers(*run, std::move(config));
    } else {
        run->handlers->finished = true;
    }

    const auto began = std::chrono::steady_clock::now();
    const auto limit = began + kStartLimit;
    // The engine logs that it started through a queue that drops what does not fit, and a burst of other lines (one
    // for each listener at the info level) may take that line's place: an engine whose API answers has started too.
    auto nextAsk = began + kStartedLineWait;
    while (true) {
        if (const auto code = run->process->exitCode()) {
            std::string reason;
            {
                std::lock_guard guard(run->output->mutex);
                reason = run->output->reason;
            }
            return fail(*code == kInvalidConfig ? qcore::ERROR_BUILDING_CONFIG : qcore::START_SERVICE,
                        describeExit(*code, reason));
        }
        {
            std::lock_guard guard(run->output->mutex);
            if (run->output->ready) {
                break;
            }
        }
        if (const auto now = std::chrono::steady_clock::now(); now >= nextAsk) {
            if (apiAnswers(apiSocket)) {
                break;
            }
            nextAsk = std::chrono::steady_clock::now() + kStartedLineWait / 4;
        }
        if (std::chrono::steady_clock::now() > limit) {
            return fail(qcore::START_SERVICE,
                        "engine did not start within " + std::to_string(kStartLimit.count()) + " s");
        }
        std::this_thread::sleep_for(5ms);
    }
    // The conversion ran beside the engine's start; a start ends with it, so that no switch waits for it.
    run->handlers->waitUntil(limit);
    {
        std::lock_guard guard(run->output->mutex);
        run->output->started = true;
    }
    grpc::ChannelArguments arguments;
    // Its answers are a few bytes: bandwidth probes would only ping the engine, and wake it, after each one.
    arguments.SetInt(GRPC_ARG_HTTP2_BDP_PROBE, 0);
    const auto api = grpc::CreateCustomChannel("unix:" + apiSocket, grpc::InsecureChannelCredentials(), arguments);
    // Connected now rather than at the first switch, which would wait for it.
    api->WaitForConnected(std::chrono::system_clock::now() + kApiLimit);
    run->handlerService = v2ray::core::app::proxyman::command::HandlerService::NewStub(api);
    run->watch = std::jthread([events, api](const std::stop_token& stop) { watchAnswers(api, *events, stop); });
    if (run->mixedPort) {
        auto door = EngineDoor::open(run->process->pid(), run->listeners.inboundPort);
        if (!door->unguarded().empty() && events->log) {
            events->log(qcore::WARNING,
                        "the engine's inbound takes other users' connections too: " + door->unguarded());
        }
        run->mixedPort->resume(mixedPortInbounds(run->listeners, std::move(door)));
    }
    run->request = std::move(request);
    run_ = std::move(run);
    // The engine's first handler swap is slower than the later ones: done now with the outbound it runs, so that no
    // switch of the user's is the first.
    if (run_->handlers->ready()) {
        swapLocked(translated->selected);
    }
    return served;
}

namespace {

// Whether the engine answers a call that changes nothing, removing a handler that does not exist, within `limit`.
bool answersWithin(v2ray::core::app::proxyman::command::HandlerService::Stub& handlers,
                   std::chrono::milliseconds limit) {
    v2ray::core::app::proxyman::command::RemoveOutboundRequest request;
    request.set_tag("quorvel-watch");
    v2ray::core::app::proxyman::command::RemoveOutboundResponse response;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + limit);
    const auto code = handlers.RemoveOutbound(&context, request, &response).error_code();
    return code != grpc::StatusCode::DEADLINE_EXCEEDED && code != grpc::StatusCode::UNAVAILABLE;
}

} // namespace

bool V2rayEngine::apiAnswers(const std::string& apiSocket) {
    if (!std::filesystem::exists(apiSocket)) {
        return false;
    }
    // Its API runs once its listeners and outbounds do; until then a call finds no answer.
    const auto api = grpc::CreateChannel("unix:" + apiSocket, grpc::InsecureChannelCredentials());
    return answersWithin(*v2ray::core::app::proxyman::command::HandlerService::NewStub(api), kStartedLineWait / 4);
}

void V2rayEngine::watchAnswers(const std::shared_ptr<grpc::Channel>& api, const EngineEvents& events,
                               const std::stop_token& stop) {
    namespace command = v2ray::core::app::proxyman::command;
    const auto handlers = command::HandlerService::NewStub(api);
    std::mutex mutex;
    std::condition_variable_any never;
    int missed = 0;
    while (missed < kWatchMisses) {
        {
            std::unique_lock lock(mutex);
            if (never.wait_for(lock, stop, kWatchPeriod, [] { return false; }) || stop.stop_requested()) {
                return;
            }
        }
        // Any answer shows the engine still works.
        missed = answersWithin(*handlers, kWatchLimit) ? 0 : missed + 1;
    }
    if (events.ended) {
        events.ended("the engine stopped answering for " +
                     std::to_string(kWatchMisses * (kWatchPeriod + kWatchLimit).count() / 1000) + " s");
    }
}

void V2rayEngine::stop() {
    std::lock_guard lock(mutex_);
    stopLocked();
}

void V2rayEngine::stopLocked() {
    if (run_) {
        run_->process->terminate(kStopGrace);
        run_.reset();
    }
}

std::optional<std::string> V2rayEngine::select(const std::string& tag) {
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        if (!run_) {
            return "engine is not running";
        }
        if (!run_->probeSockets.contains(tag)) {
            return "engine does not serve \"" + tag + "\"";
        }
        if (swapLocked(tag)) {
            run_->request.selected = tag;
            return std::nullopt;
        }
        // Taken from the run, which goes next: a profile of megabytes is not copied for the restart.
        auto request = std::move(run_->request);
        request.selected = tag;
        Carried carried{.mixedPort = std::move(run_->mixedPort), .counters = std::move(run_->counters)};
        if (carried.mixedPort) {
            carried.mixedPort->hold();
        }
        stopLocked();
        auto restarted = startLocked(std::move(request), std::move(carried));
        if (restarted) {
            return std::nullopt;
        }
        failure = restarted.error().message;
    }
    // The engine is gone: the core hears of it like of any other end.
    if (events().ended) {
        events().ended(failure);
    }
    return failure;
}

void V2rayEngine::convertHandlers(Run& run, ChildProcess::Input config) {
    const auto handlers = run.handlers;
    const auto finish = [handlers](int code) {
        handlers->index(code == 0);
        handlers->converted.notify_all();
        releaseFreedMemory();
    };
    handlers->file = open(run.directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (handlers->file < 0) {
        finish(-1);
        return;
    }
    auto converter = ChildProcess::start(
        converter_, {"config", "stdin:"}, run.directory, std::move(config), [](std::string_view) {}, finish,
        [handlers](std::string_view bytes) { handlers->write(bytes); });
    if (converter) {
        handlers->converter = std::move(*converter);
    } else {
        finish(-1);
    }
}

bool V2rayEngine::swapLocked(const std::string& tag) {
    namespace command = v2ray::core::app::proxyman::command;
    auto handler = run_->handlers->find(tag);
    if (!handler) {
        return false;
    }
    command::AddOutboundRequest add;
    *add.mutable_outbound() = std::move(*handler);
    add.mutable_outbound()->set_tag(std::string(kEngineSelectTag));
    command::AddOutboundResponse added;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + kSwapLimit);
    // The engine puts a handler added under a tag it has in the place of the old one at once: a connection made
    // meanwhile finds one or the other, never none, and connections already open keep the handler they have.
    return run_->handlerService->AddOutbound(&context, add, &added).ok();
}

std::optional<std::chrono::microseconds> V2rayEngine::probe(const OutboundEntry& outbound,
                                                            std::chrono::milliseconds timeout) {
    std::string socket;
    TestTarget test;
    {
        std::lock_guard lock(mutex_);
        if (!run_ || !run_->probeSockets.contains(outbound.tag)) {
            return std::nullopt;
        }
        socket = run_->probeSockets.at(outbound.tag);
        test = run_->test;
    }
    const auto began = std::chrono::steady_clock::now();
    const auto deadline = began + timeout;
    const int fd = connectUnix(socket);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto request = "HEAD " + test.url + " HTTP/1.1\r\nHost: " + test.hostAndPort +
                         "\r\nUser-Agent: quorvel-core\r\nConnection: close\r\n\r\n";
    std::optional<std::chrono::microseconds> delay;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        std::string answer;
        char chunk[512];
        while (answer.find("\r\n") == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd watched{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            const auto got = recv(fd, chunk, sizeof(chunk), 0);
            if (got <= 0) {
                break;
            }
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        // The engine answers 503 itself when the outbound cannot reach the test host.
        if (answer.starts_with("HTTP/1.") && answer.size() > 12 && answer.compare(9, 3, "503") != 0) {
            delay = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
        }
        // The rest of the answer is read until the far end closes, briefly: a probe that hung up halfway made the
        // engine warn of a closed pipe for every outbound tested.
        const auto drainedBy = std::min(deadline, std::chrono::steady_clock::now() + kProbeDrainLimit);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(drainedBy - std::chrono::steady_clock::now());
            pollfd watched{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0 ||
                recv(fd, chunk, sizeof(chunk), 0) <= 0) {
                break;
            }
        }
    }
    close(fd);
    return delay;
}

std::optional<EngineTraffic> V2rayEngine::traffic() {
    std::lock_guard lock(mutex_);
    if (!run_) {
        return std::nullopt;
    }
    return run_->counters->read(run_->mixedPort ? run_->mixedPort->totals() : MixedPort::Totals{});
}

std::string V2rayEngine::directory() const {
    std::lock_guard lock(mutex_);
    return run_ ? run_->directory : std::string();
}

std::uint16_t V2rayEngine::mixedPort() const {
    std::lock_guard lock(mutex_);
    return run_ && run_->mixedPort ? run_->mixedPort->port() : 0;
}

EngineListeners V2rayEngine::listeners() const {
    std::lock_guard lock(mutex_);
    return run_ ? run_->listeners : EngineListeners{};
}

} // namespace zelno::corelib
