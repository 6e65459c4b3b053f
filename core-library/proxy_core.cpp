/*
 * Drives one proxy engine through start, restart and stop, and streams its state, outbounds,
 * traffic figures and log to watchers. A configuration is read from disk, reduced to its proxy
 * outbounds, handed to engine_ and then mirrored in items_ with a delay for each outbound.
 * lifecycle_ lets one start, restart, stop or teardown run at a time, while mutex_ guards the
 * fields for short stretches and is not held across calls into engine_. Where both are needed,
 * lifecycle_ is taken first. Background loops wait on stateChanged_ for a state, a listener or an
 * engine's end to act on. Separately, parse turns profile files into stored configurations.
 */
#include "proxy_core.h"

#include "engine_config.h"
#include "freed_memory.h"
#include "option_check.h"
#include "profile_config.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <expected>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <iomanip>
#include <net/if.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace zelno::corelib {
namespace {

// "2026/12/16 15:04:21 ", in local time: the two words a core of this kind begins each log message with, and which
// the client's log page leaves out of what it shows.
std::string localStamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    // localtime_r fills a struct of the caller's, where localtime shares one between threads; log
    // messages are stamped from several.
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // The stamp takes 20 characters, so 32 leave room. strftime returns the length without the
    // terminator, which the returned string is cut to.
    const std::size_t length = std::strftime(text, sizeof(text), "%Y/%m/%d %H:%M:%S ", &local);
    return std::string(text, length);
}

// Read at its size in one piece: a string stream would hold the text two and three times over while it grows.
std::expected<std::string, std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return std::unexpected("cannot read \"" + path + "\": " + std::strerror(errno));
    }
    // A folder opens too, and tells a size it does not have.
    std::error_code error;
    // The overload with an error code does not throw; if the check itself fails, reading goes on
    // and the stream's own state decides.
    if (std::filesystem::is_directory(path, error)) {
        return std::unexpected("cannot read \"" + path + "\": " + std::strerror(EISDIR));
    }
    // The file was opened at its end, so tellg gives its size. A failed tellg gives -1, which the
    // max turns into an empty text instead of a huge allocation.
    std::string content(static_cast<std::size_t>(std::max<std::streamoff>(0, file.tellg())), '\0');
    file.seekg(0);
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    // If the file shrank between the size and the read, the tail would be zero bytes; gcount cuts
    // the text to what really arrived. Such a short read sets the end and fail bits but not the
    // bad bit, so it still counts as a success.
    content.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
    if (file.bad()) {
        return std::unexpected("cannot read \"" + path + "\"");
    }
    return content;
}

// The configuration in the file at `path`; its text goes once it is parsed.
std::expected<nlohmann::ordered_json, ConfigError> readConfig(const std::string& path) {
    const auto text = readFile(path);
    if (!text) {
        return std::unexpected(ConfigError{qcore::ERROR_READING_CONFIG, text.error()});
    }
    auto config = parseConfigText(*text);
    if (!config) {
        return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, config.error()});
    }
    // The result has another error type than the local, so a plain return would copy the whole
    // tree; the move hands it over.
    return std::move(*config);
}

// The profile the active chain level goes through sits beside the main one, under the identifier the option record
// names; null when no level goes through a profile.
std::expected<nlohmann::ordered_json, ConfigError> chainProfileBeside(const nlohmann::json& options,
                                                                      const std::string& configPath) {
    const auto chain = chainProfileOf(options);
    if (!chain) {
        // A default-made JSON value is null, which is a success here: the engine request then
        // carries a null chain profile.
        return nlohmann::ordered_json();
    }
    const auto fail = [&](qcore::MessageType type, const std::string& why) {
        return std::unexpected(ConfigError{type, "the " + chain->level + " chain's profile " + why});
    };
    // The identifier comes from the client: only a plain file name in the profiles' own folder is read.
    constexpr std::size_t kLongestId = 64;
    // Checked apart from the characters below, because all_of is true for an empty text and the
    // path would then end in "/.json".
    if (chain->id.empty()) {
        return fail(qcore::ERROR_READING_CONFIG, "is not set");
    }
    // Neither a dot nor a slash passes, so "../other" is refused before a path is made of it. The
    // comparison by ranges does not depend on the locale, as isalnum would.
    if (chain->id.size() > kLongestId || !std::ranges::all_of(chain->id, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        })) {
        return fail(qcore::ERROR_READING_CONFIG, "has an invalid identifier");
    }
    // With a main profile at "profiles/main.json" and the identifier "b1", this reads
    // "profiles/b1.json".
    const auto text = readFile((std::filesystem::path(configPath).parent_path() / (chain->id + ".json")).string());
    if (!text) {
        return fail(qcore::ERROR_READING_CONFIG, "is missing: " + text.error());
    }
    auto config = parseConfigText(*text);
    if (!config) {
        return fail(qcore::ERROR_PARSING_CONFIG, "is invalid: " + config.error());
    }
    return std::move(*config);
}

// Written beside the target and renamed over it, so a reader never sees half a configuration. Configurations carry
// credentials: the file is the user's alone from the moment it exists, whatever the umask. Printed straight into the
// file: as one text first it would cost its length again, and more while that text grows.
std::optional<std::string> writeFileAtomically(const std::string& path, const nlohmann::ordered_json& config) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code error;
    // A bare file name has no parent to create. A failure here is not reported by itself: opening
    // the partial file in the missing folder fails next.
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
    }
    // Kept in the target's own folder, so the rename stays within one file system, where it
    // replaces the target in one step. The process number keeps two processes from sharing a
    // partial file.
    const auto partial = target.string() + ".partial-" + std::to_string(getpid());
    // A leftover of the same name would keep its own mode.
    fs::remove(partial, error);
    // O_EXCL makes the open fail if anything, even a symbolic link, already stands at that name,
    // so the mode 0600 is certain to be that of a new file. The umask can take bits from it but
    // not add any.
    const int descriptor = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0 || ::close(descriptor) != 0) {
        return "cannot write \"" + path + "\"";
    }
    {
        // Opens the file just created, which keeps its mode; creating it through the stream alone
        // would leave the mode to the umask.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        // For this JSON library the stream's width is the indentation: two spaces a level.
        file << std::setw(2) << config;
        // Closed by hand so that the last buffered bytes are written before the check; a full disk
        // may show only here, and the destructor would swallow it.
        file.close();
        if (!file) {
            fs::remove(partial, error);
            return "cannot write \"" + path + "\"";
        }
    }
    // Until this succeeds the earlier configuration stays whole under its name; on failure only
    // the partial file goes.
    fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        return "cannot write \"" + path + "\"";
    }
    return std::nullopt;
}

// Turns the time a connect took into the client's milliseconds; no value means the probe failed
// and gives kFailedDelay.
std::int32_t delayOf(const std::optional<std::chrono::microseconds>& connect) {
    if (!connect) {
        return ProxyCore::kFailedDelay;
    }
    // A loopback connect takes well under a millisecond, but 0 means "not tested" to the client.
    const auto millis = (connect->count() + 999) / 1000;
    // Rounded up, 300 microseconds make 1 and 1,001 make 2; an exact 0 is lifted to 1. The upper
    // bound keeps a slow success from reading as a failure.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(millis, 1, ProxyCore::kFailedDelay - 1));
}

// Takes the address in host byte order, so callers convert with ntohl first. The three tests are
// 10/8, 172.16/12 and 192.168/16. For the second, (172 << 4) | 1 is 2753, which is what 172.16 to
// 172.31 give when shifted by 20 bits, while 172.32 gives 2754.
bool isPrivate(in_addr_t hostOrder) {
    return (hostOrder >> 24) == 10 || (hostOrder >> 20) == ((172u << 4) | 1u) ||
           (hostOrder >> 16) == ((192u << 8) | 168u);
}

} // namespace

// timing_ begins as a copy of usualTiming_, which reset() later goes back to. The engine's events
// are set before the tester thread begins, and they call back into this object, so the engine must
// be quiet before the core's fields go.
ProxyCore::ProxyCore(std::unique_ptr<Engine> engine, Timing usualTiming, SelectedTest selectedTest)
    : usualTiming_(usualTiming)
    , timing_(usualTiming)
    , engine_(std::move(engine)) {
    engine_->setEvents(EngineEvents{
        .log = [this](qcore::LogLevel level, const std::string& message) { log(level, qcore::CORE, message); },
        .ended = [this](const std::string& reason) { engineEnded(reason); },
    });
    if (selectedTest == SelectedTest::AfterStart) {
        selectedTester_ = std::jthread([this](const std::stop_token& stop) { testSelectedEach(stop); });
    }
}

ProxyCore::~ProxyCore() {
    // The requests go to all three workers before the first join, so they wind down side by side
    // rather than one after another.
    systemInfoTicker_.request_stop();
    selectedTester_.request_stop();
    endWatcher_.request_stop();
    // A delay test under way ends with the engine.
    engine_->stop();
    // A worker that was not started, such as the tester without SelectedTest::AfterStart, is not
    // joinable and is passed over. Joining here, before the streams are closed and the fields
    // destroyed, keeps a worker from using either afterwards.
    for (auto* worker : {&systemInfoTicker_, &selectedTester_, &endWatcher_}) {
        if (worker->joinable()) {
            worker->join();
        }
    }
    endAllStreams(grpc::Status(grpc::StatusCode::UNAVAILABLE, "core is shutting down"));
}

// Holds lifecycle_ for the whole start, so a stop or restart asked for meanwhile waits for its
// result. The freed memory is given back after startCycle returns, because its trees live until
// then.
qcore::CoreInfoResponse ProxyCore::start(const qcore::StartRequest& request) {
    std::lock_guard cycle(lifecycle_);
    auto answer = startCycle(request);
    // The profile's text and the trees made of it on the way are gone.
    releaseFreedMemory();
    return answer;
}

// Stop and start under a single hold of lifecycle_, so no other start slips in between. On a core
// that is not started it comes down to a plain start, with the pause if the request wants one.
qcore::CoreInfoResponse ProxyCore::restart(const qcore::StartRequest& request) {
    std::lock_guard cycle(lifecycle_);
    std::chrono::milliseconds pause{0};
    bool started = false;
    std::string kept;
    {
        // Read before stopCycle, which clears selected_; afterwards the user's choice would be
        // lost.
        std::lock_guard lock(mutex_);
        started = state_ == qcore::STARTED;
        pause = timing_.restartPause;
        // A restart of the same profile (new options, its content updated) goes on through the outbound the user
        // chose; another profile starts afresh.
        if (started && request.configpath() == configPath_) {
            kept = selected_;
        }
    }
    if (started) {
        stopCycle();
    }
    if (request.delaystart()) {
        std::this_thread::sleep_for(pause);
    }
    auto answer = startCycle(request, kept);
    releaseFreedMemory();
    return answer;
}

qcore::CoreInfoResponse ProxyCore::stop() {
    std::lock_guard cycle(lifecycle_);
    return stopCycle();
}

// Waits already under way keep the value they copied; the new timing counts from the next time a
// cycle reads it.
void ProxyCore::setTiming(const Timing& timing) {
    std::lock_guard lock(mutex_);
    timing_ = timing;
}

// Needs lifecycle_ held by the caller. Goes from STARTING to STARTED, or back to STOPPED through
// `fail`. `kept` is the outbound to go on with; when empty, the first proxy is asked for.
qcore::CoreInfoResponse ProxyCore::startCycle(const qcore::StartRequest& request, const std::string& kept) {
    std::chrono::milliseconds loading{0};
    nlohmann::json options;
    {
        std::lock_guard lock(mutex_);
        if (state_ == qcore::STARTED) {
            return answerLocked(qcore::ALREADY_STARTED, "core is already started");
        }
        setStateLocked(qcore::STARTING);
        log(qcore::INFO, qcore::CORE, "starting core");
        loading = timing_.start;
        // The start works on this copy, so options changed while it loads count from the next
        // start and cannot mix into this one.
        options = options_;
    }
    std::this_thread::sleep_for(loading);
    // Puts one reason in three places: the log, the status stream and the caller's answer. The
    // state is set before the answer is made, because answerLocked reads state_ and would
    // otherwise report STARTING.
    const auto fail = [this](qcore::MessageType type, const std::string& message) {
        std::lock_guard lock(mutex_);
        log(qcore::ERROR, qcore::CORE, "failed to start: " + message);
        setStateLocked(qcore::STOPPED, type, message);
        return answerLocked(type, message);
    };
    if (request.configpath().empty()) {
        return fail(qcore::ERROR_READING_CONFIG, "config path is empty");
    }
    auto config = readConfig(request.configpath());
    if (!config) {
        return fail(config.error().type, config.error().message);
    }
    // A success must carry at least one outbound: the first is read without a check both for the
    // engine request and for the last fallback of selected_.
    auto proxies = proxyOutbounds(*config);
    if (!proxies) {
        return fail(proxies.error().type, proxies.error().message);
    }
    auto chainProfile = chainProfileBeside(options, request.configpath());
    if (!chainProfile) {
        return fail(chainProfile.error().type, chainProfile.error().message);
    }
    // The engine starts without the core's lock: what it says meanwhile reaches the log at once.
    const auto run = engine_->start(EngineRequest{.profile = std::move(*config),
                                                  .options = std::move(options),
                                                  .selected = kept.empty() ? proxies->front().tag : kept,
                                                  .chainProfile = std::move(*chainProfile)});
    if (!run) {
        return fail(run.error().type, run.error().message);
    }
    // Held from here to the return, so a watcher cannot see the new outbounds with the old state
    // or the other way round.
    std::lock_guard lock(mutex_);
    items_.clear();
    for (auto& entry : *proxies) {
        // Looked up before the entry is moved into items_, since the move may leave its tag empty.
        // A refused outbound stays in the list with a failed delay and its reason, so that the
        // client can show it; a served one begins at 0, not tested.
        const auto refused = run->refused.find(entry.tag);
        const bool served = refused == run->refused.end();
        items_.push_back(Item{.entry = std::make_shared<const OutboundEntry>(std::move(entry)),
                              .delay = served ? 0 : kFailedDelay,
                              .testedAt = std::nullopt,
                              .refusal = served ? std::nullopt : std::optional(refused->second)});
    }
    // The engine reports which outbound it really goes through, which need not be the one asked
    // for.
    const auto carried = std::ranges::find_if(
        items_, [&](const Item& item) { return !item.refusal && item.entry->tag == run->selected; });
    const auto firstServed = std::ranges::find_if(items_, [](const Item& item) { return !item.refusal; });
    // Say A is refused, B and C are served, and the engine names A: `carried` finds nothing, so B,
    // the first served, is selected. With none served the first item stands, so selected_ names an
    // existing outbound in each case.
    selected_ = carried != items_.end()       ? carried->entry->tag
                : firstServed != items_.end() ? firstServed->entry->tag
                                              : items_.front().entry->tag;
    profileName_ = request.configname();
    configPath_ = request.configpath();
    for (const auto& item : items_) {
        if (item.refusal) {
            log(qcore::WARNING, qcore::CONFIG, "outbound \"" + item.entry->tag + "\" is left out: " + *item.refusal);
        }
    }
    for (const auto& unexpressed : run->unexpressed) {
        log(qcore::WARNING, qcore::CONFIG, unexpressed);
    }
    // Numbers the runs. engineEnded notes the number and testSelectedEach remembers it, so both
    // can tell this run from an earlier one even if they slept through the stop between them.
    ++starts_;
    setStateLocked(qcore::STARTED);
    // Comes after the state is set: listingLocked gives an empty listing in any state but STARTED.
    publishGroupsLocked();
    log(qcore::INFO, qcore::CORE, "core started with " + std::to_string(items_.size()) + " outbounds");
    return answerLocked();
}

// Needs lifecycle_ held by the caller. profileName_ and configPath_ are left as they are; the
// outbounds and the selection go.
qcore::CoreInfoResponse ProxyCore::stopCycle() {
    std::chrono::milliseconds closing{0};
    {
        std::lock_guard lock(mutex_);
        if (state_ != qcore::STARTED) {
            return answerLocked(qcore::ALREADY_STOPPED, "core is already stopped");
        }
        setStateLocked(qcore::STOPPING);
        log(qcore::INFO, qcore::CORE, "stopping core");
        closing = timing_.stop;
    }
    std::this_thread::sleep_for(closing);
    // Called without mutex_, which engineEnded takes if the engine reports its end while closing.
    // The state is STOPPING by then, so that report is dropped and not taken for a crash.
    engine_->stop();
    std::lock_guard lock(mutex_);
    items_.clear();
    selected_.clear();
    setStateLocked(qcore::STOPPED);
    // With the state already STOPPED this sends watchers an empty listing, which clears the
    // outbounds they show.
    publishGroupsLocked();
    log(qcore::INFO, qcore::CORE, "core stopped");
    return answerLocked();
}

// Runs on the engine's call, so it only leaves a note and wakes the waiters. Stopping the engine
// from inside its own callback, or waiting there for lifecycle_, could block on itself;
// tearDownEnded does that work on its own.
void ProxyCore::engineEnded(const std::string& reason) {
    std::lock_guard lock(mutex_);
    // A start or a stop under way hears of it from the engine itself.
    if (state_ != qcore::STARTED) {
        return;
    }
    ended_ = Ended{.start = starts_, .reason = reason};
    stateChanged_.notify_all();
}

// Waits for the note engineEnded leaves and brings the core to STOPPED with the engine's reason.
// The wait gives false when the thread is asked to stop and no note is pending, which ends the
// loop.
void ProxyCore::tearDownEnded(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (stateChanged_.wait(lock, stop, [this] { return ended_.has_value(); })) {
        // Taking the note out also empties ended_; otherwise the wait would be satisfied at once
        // again and the loop would spin.
        const Ended ended = *std::exchange(ended_, std::nullopt);
        // mutex_ is let go before lifecycle_ is taken. A start holds lifecycle_ and then wants
        // mutex_, so the opposite order here would deadlock with it.
        lock.unlock();
        {
            // As a stop would: a start, stop or restart asked for meanwhile goes first, and its run is not this one.
            std::lock_guard cycle(lifecycle_);
            bool current = false;
            {
                std::lock_guard check(mutex_);
                // If run 3 ended and a restart got in first, starts_ is 4 by now and the note is
                // dropped; without the number the healthy new run would be torn down.
                current = state_ == qcore::STARTED && starts_ == ended.start;
            }
            if (current) {
                engine_->stop();
                std::lock_guard stopped(mutex_);
                items_.clear();
                selected_.clear();
                log(qcore::ERROR, qcore::CORE, ended.reason);
                setStateLocked(qcore::STOPPED, qcore::START_SERVICE, ended.reason);
                publishGroupsLocked();
            }
        }
        lock.lock();
    }
}

// Needs mutex_ held. Publishing under it keeps the stream in the order of the changes. The loops
// share one condition variable, hence notify_all: waking a single waiter might reach one whose
// condition does not hold.
void ProxyCore::setStateLocked(qcore::CoreStates state, qcore::MessageType type, const std::string& message) {
    state_ = state;
    stateChanged_.notify_all();
    qcore::CoreInfoResponse status;
    status.set_corestate(state);
    status.set_messagetype(type);
    status.set_message(message);
    status_.publish(status);
}

// Needs mutex_ held and reports the state of the moment, so a change of state must come before the
// call.
qcore::CoreInfoResponse ProxyCore::answerLocked(qcore::MessageType type, const std::string& message) const {
    qcore::CoreInfoResponse answer;
    answer.set_corestate(state_);
    answer.set_messagetype(type);
    answer.set_message(message);
    return answer;
}

// Has two modes. Without a temporary path it reads the stored configuration and answers with the
// full one made of it; with one it converts that file's content and stores the result at the
// configuration path, answering with no content.
qcore::ParseResponse ProxyCore::parse(const qcore::ParseRequest& request, const CancelCheck& cancelled) {
    qcore::ParseResponse response;
    const auto fail = [&](const std::string& message) {
        log(qcore::WARNING, qcore::CONFIG, "parse failed: " + message);
        response.set_responsecode(qcommon::FAILED);
        response.set_message(message);
        return response;
    };
    if (request.configpath().empty()) {
        return fail("config path is empty");
    }
    // The paths come from the client: only the directories given at set-up are read or written, through the paths
    // as resolved there.
    const auto configPath = parseDirectories_.resolve(request.configpath());
    if (!configPath) {
        return fail(configPath.error());
    }
    // An empty path becomes a default-made expected, which holds a value, so the check below
    // passes and the mode is chosen afterwards by the request itself.
    const auto tempPath = request.temppath().empty() ? std::expected<std::string, std::string>()
                                                     : parseDirectories_.resolve(request.temppath());
    if (!tempPath) {
        return fail(tempPath.error());
    }
    if (request.temppath().empty()) {
        const auto config = readConfig(*configPath);
        if (!config) {
            return fail(config.error().message);
        }
        const auto proxies = proxyOutbounds(*config);
        if (!proxies) {
            return fail(proxies.error().message);
        }
        response.set_responsecode(qcommon::OK);
        response.set_content(fullConfig(*config, *proxies));
        return response;
    }
    // The text goes once the configuration is made of it.
    const auto config = [&]() -> std::expected<nlohmann::ordered_json, std::string> {
        const auto profile = readFile(*tempPath);
        if (!profile) {
            return std::unexpected(profile.error());
        }
        return configFromProfile(*profile, cancelled);
    }();
    if (!config) {
        return fail(config.error());
    }
    // A client that gave up keeps the configuration it had: nothing is written for it.
    if (cancelled && cancelled()) {
        return fail(std::string(kParseCancelled));
    }
    // Past the last look at `cancelled`: from here the write runs to its end, and the file is
    // either replaced whole or left as it was.
    if (const auto error = writeFileAtomically(*configPath, *config)) {
        return fail(*error);
    }
    log(qcore::INFO, qcore::CONFIG, "configuration written");
    response.set_responsecode(qcommon::OK);
    // Stored all the same: the profile is valid, and its subscription may later bring servers the engine serves.
    if (const auto unserved = unservedProfile(*config)) {
        // The code stays OK and the message carries the warning, so a caller must tell failure by
        // the code and not by a message being present.
        log(qcore::WARNING, qcore::CONFIG, *unserved);
        response.set_message(*unserved);
    }
    return response;
}

// Lays a stored configuration out with a log section, the local inbound and the two groups put
// before its own outbounds. `proxies` must come from the same `config`, since the groups refer to
// its outbounds by tag.
std::string ProxyCore::fullConfig(const nlohmann::ordered_json& config,
                                  const std::vector<OutboundEntry>& proxies) const {
    nlohmann::json options;
    {
        std::lock_guard lock(mutex_);
        options = options_;
    }
    // The fallback also sets the type the option is read as; that is why "warn" is passed as a
    // std::string, as JSON cannot be read into a character pointer.
    const auto option = [&](const char* key, auto fallback) {
        const auto it = options.find(key);
        return it != options.end() ? it->get<decltype(fallback)>() : fallback;
    };
    auto tags = nlohmann::ordered_json::array();
    for (const auto& entry : proxies) {
        tags.push_back(entry.tag);
    }
    nlohmann::ordered_json full;
    full["log"] = {{"level", option("log-level", std::string("warn"))}, {"timestamp", true}};
    full["inbounds"] = nlohmann::ordered_json::array();
    // With no options set this gives a mixed inbound on port 12334 of the loopback address.
    // Switched off, "inbounds" stays an empty array rather than going missing.
    if (option("enable-mixed-port", true)) {
        full["inbounds"].push_back({{"type", "mixed"},
                                    {"tag", "mixed-in"},
                                    {"listen", option("allow-connection-from-lan", false) ? "0.0.0.0" : "127.0.0.1"},
                                    {"listen_port", option("mixed-port", 12334)}});
    }
    full["outbounds"] = nlohmann::ordered_json::array();
    full["outbounds"].push_back({{"type", "selector"}, {"tag", kSelectGroupTag}, {"outbounds", tags}});
    full["outbounds"].push_back({{"type", "urltest"}, {"tag", kAutoGroupTag}, {"outbounds", tags}});
    // Copies the whole list, including outbounds that are no proxies and so are missing from the
    // groups' tags.
    for (const auto& outbound : config["outbounds"]) {
        full["outbounds"].push_back(outbound);
    }
    return full.dump(2);
}

// Refused options leave the earlier ones in force. Accepted ones are only stored: a running engine
// is not told of them, and they reach it with the next start.
qcore::CoreInfoResponse ProxyCore::changeOptions(const std::string& optionsJson) {
    auto options = checkOptions(optionsJson);
    std::lock_guard lock(mutex_);
    if (!options) {
        log(qcore::WARNING, qcore::CONFIG, "options refused: " + options.error().message);
        return answerLocked(options.error().type, options.error().message);
    }
    options_ = std::move(*options);
    log(qcore::DEBUG, qcore::CONFIG, "options changed");
    return answerLocked();
}

qcommon::Response ProxyCore::selectOutbound(const std::string& groupTag, const std::string& outboundTag) {
    qcommon::Response response;
    // Set to failure first, so the early returns below need only a message; success is written at
    // the very end.
    response.set_code(qcommon::FAILED);
    {
        std::lock_guard lock(mutex_);
        if (state_ != qcore::STARTED) {
            response.set_message("core is not started");
            return response;
        }
        // The automatic group exists but cannot be switched by hand, so it gets a message of its
        // own, apart from that for an unknown name.
        if (groupTag != kSelectGroupTag) {
            response.set_message(groupTag == kAutoGroupTag ? "outbound group \"" + groupTag + "\" is not selectable"
                                                           : "no outbound group \"" + groupTag + "\"");
            return response;
        }
        const auto item = std::ranges::find_if(items_, [&](const Item& it) { return it.entry->tag == outboundTag; });
        if (item == items_.end()) {
            response.set_message("no outbound \"" + outboundTag + "\" in group \"" + groupTag + "\"");
            return response;
        }
        if (item->refusal) {
            response.set_message(*item->refusal);
            return response;
        }
    }
    // Without the core's lock: an engine that fails to switch ends, and the core hears of that.
    if (const auto refusal = engine_->select(outboundTag)) {
        response.set_message(*refusal);
        return response;
    }
    // The lock was free while the engine switched, and the core may have stopped since. Without
    // this second check a tag would be left in selected_ for a core with no outbounds.
    std::lock_guard lock(mutex_);
    if (state_ != qcore::STARTED) {
        response.set_message("core is not started");
        return response;
    }
    selected_ = outboundTag;
    publishGroupsLocked();
    log(qcore::INFO, qcore::CORE, "outbound selected: " + outboundTag);
    response.set_code(qcommon::OK);
    return response;
}

// Blocks until the test is over. OK means that the test ran, not that the outbounds answered:
// failures show as kFailedDelay in the listings. The targets are copied so that mutex_ is free
// during the probes.
qcommon::Response ProxyCore::urlTest(const std::string& tag) {
    qcommon::Response response;
    std::vector<OutboundEntry> targets;
    DelayPlan plan;
    {
        std::lock_guard lock(mutex_);
        if (state_ != qcore::STARTED) {
            response.set_code(qcommon::FAILED);
            response.set_message("core is not started");
            return response;
        }
        // An empty tag or either group's name tests the whole list. There refused outbounds are
        // skipped quietly, while one asked for by name is an error.
        const bool wholeGroup = tag.empty() || tag == kSelectGroupTag || tag == kAutoGroupTag;
        for (const auto& item : items_) {
            if (!wholeGroup && item.entry->tag != tag) {
                continue;
            }
            // An outbound the engine cannot carry keeps its failed delay.
            if (item.refusal && !wholeGroup) {
                response.set_code(qcommon::FAILED);
                response.set_message(*item.refusal);
                return response;
            }
            if (!item.refusal) {
                targets.push_back(*item.entry);
            }
        }
        // A whole group with nothing to test is no error: the run below simply has no targets.
        if (targets.empty() && !wholeGroup) {
            response.set_code(qcommon::FAILED);
            response.set_message("no outbound group or outbound \"" + tag + "\"");
            return response;
        }
        plan = delayPlan_;
    }
    DelayTest test(targets, std::move(plan),
                   [this](const OutboundEntry& target) { return delayOf(engine_->probe(target, kProbeTimeout)); });
    // Results come in batches and are published as they come, so watchers see delays fill in
    // during a long test. The outbounds of one batch share one time of testing.
    test.run(kDelayPublishPeriod, [&](const std::vector<DelayResult>& results) {
        const auto testedAt = std::chrono::system_clock::now();
        std::lock_guard lock(mutex_);
        for (const auto& result : results) {
            // The core may have been restarted meanwhile: only the same outbound takes the result.
            const auto& target = targets[result.index];
            // Compares the whole entry and not only its tag: after a restart with an updated
            // profile the same name may stand for another server, which must not take the old
            // one's delay.
            const auto item = std::ranges::find_if(items_, [&](const Item& it) { return *it.entry == target; });
            if (item != items_.end()) {
                item->delay = result.delay;
                item->testedAt = testedAt;
            }
        }
        publishGroupsLocked();
    });
    log(qcore::INFO, qcore::CORE, "url test of \"" + tag + "\" done");
    response.set_code(qcommon::OK);
    return response;
}

void ProxyCore::setDelayPlan(DelayPlan plan) {
    std::lock_guard lock(mutex_);
    delayPlan_ = std::move(plan);
}

void ProxyCore::setLogRate(std::uint32_t perSecond, std::optional<qcore::LogLevel> level) {
    logEmitter_.setRate(perSecond, level);
}

// Needs mutex_ held. For delays of 0, 80, 40 and 40 it gives the third outbound: 0 is untested,
// and the strict comparison keeps the earlier of equals, so the answer does not jump between them.
// With no usable delay it gives the first outbound, and with no outbounds an empty text.
std::string ProxyCore::bestTagLocked() const {
    const Item* best = nullptr;
    for (const auto& item : items_) {
        const bool usable = item.delay > 0 && item.delay < kFailedDelay;
        if (usable && (best == nullptr || item.delay < best->delay)) {
            best = &item;
        }
    }
    if (best != nullptr) {
        return best->entry->tag;
    }
    return items_.empty() ? std::string() : items_.front().entry->tag;
}

// Needs mutex_ held. The rows are a snapshot: later tests change items_ and not a listing already
// handed to a stream.
GroupListing ProxyCore::listingLocked(bool mainView) const {
    if (state_ != qcore::STARTED) {
        return {};
    }
    // The outbounds are shared, not copied: only their delays of the moment are.
    auto rows = std::make_shared<std::vector<GroupListing::Row>>();
    rows->reserve(items_.size());
    for (const auto& item : items_) {
        rows->push_back({.entry = item.entry, .delay = item.delay, .testedAt = item.testedAt});
    }
    return GroupListing(std::move(rows), selected_, bestTagLocked(), mainView);
}

// Needs mutex_ held, and must follow any change to items_, selected_ or the state that watchers
// should see.
void ProxyCore::publishGroupsLocked() {
    outbounds_.publish(listingLocked(false));
    mainOutbounds_.publish(listingLocked(true));
}

// Prefers a private IPv4 address and otherwise gives the first other one found on an interface
// that is up and not loopback. The answer is empty when there is none or the interfaces cannot be
// listed.
qcore::LANIPResponse ProxyCore::lanIp() const {
    qcore::LANIPResponse response;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return response;
    }
    std::string fallback;
    for (const ifaddrs* it = interfaces; it != nullptr; it = it->ifa_next) {
        // An interface may have no address at all, so the null check has to come before the family
        // is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET || (it->ifa_flags & IFF_UP) == 0 ||
            (it->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const auto address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof(text));
        if (isPrivate(ntohl(address.s_addr))) {
            response.set_ip(text);
            // Leaves the loop rather than the method, so that the list is still freed below.
            break;
        }
        if (fallback.empty()) {
            fallback = text;
        }
    }
    freeifaddrs(interfaces);
    if (response.ip().empty()) {
        response.set_ip(fallback);
    }
    return response;
}

// The state is read and the queue joined under one lock, so no change can fall between them and be
// missed. The first message carries the state alone, without the type and text of the last change.
std::shared_ptr<StreamQueue<qcore::CoreInfoResponse>> ProxyCore::watchStatus() {
    std::lock_guard lock(mutex_);
    qcore::CoreInfoResponse current;
    current.set_corestate(state_);
    return status_.subscribe({current});
}

std::shared_ptr<StreamQueue<GroupListing>> ProxyCore::watchGroups(bool mainView) {
    std::lock_guard lock(mutex_);
    return (mainView ? mainOutbounds_ : outbounds_).subscribe({listingLocked(mainView)});
}

std::shared_ptr<StreamQueue<qcore::LogMessage>> ProxyCore::watchLogs() {
    return logs_.subscribe();
}

// systemInfo() takes mutex_ itself, so it is called before the lock below; the other way round
// would deadlock.
std::shared_ptr<StreamQueue<qcore::SystemInfo>> ProxyCore::watchSystemInfo() {
    std::vector<qcore::SystemInfo> first;
    std::string firstSent;
    if (auto info = systemInfo()) {
        firstSent = info->SerializeAsString();
        first.push_back(std::move(*info));
    }
    // Asked before subscribing, since this very queue would count as a listener afterwards.
    const bool othersListen = systemInfo_.listened();
    auto queue = systemInfo_.subscribe(std::move(first));
    // Wakes the tick, which sleeps while nobody listens.
    {
        std::lock_guard lock(mutex_);
        // A first listener already has these figures, so they are noted as sent and tickSystemInfo
        // does not repeat them.
        if (!othersListen) {
            systemInfoSent_ = std::move(firstSent);
        } else if (firstSent != systemInfoSent_) {
            // The streams show different figures: the next ones go to all.
            systemInfoSent_.clear();
        }
        stateChanged_.notify_all();
    }
    return queue;
}

// Tests the selected outbound after each start and then once a period. `tested` holds the run last
// dealt with, so the outer wait passes once per run and not again while that run goes on.
void ProxyCore::testSelectedEach(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    std::uint64_t tested = 0;
    while (stateChanged_.wait(lock, stop, [&] { return state_ == qcore::STARTED && starts_ != tested; })) {
        tested = starts_;
        // Read once per run: a changed interval counts from the next start. Zero, a negative
        // number or a missing option gives kUsualUrlTestInterval.
        const auto interval = options_.value("url-test-interval", std::int64_t{0});
        const auto period = interval > 0 ? std::chrono::seconds(interval) : kUsualUrlTestInterval;
        // Until the core stops or starts again; the test of the outbound selected at the time.
        do {
            // Copied under the lock, which urlTest needs for itself and must find free. Reading it
            // anew each round follows a selection the user has changed.
            const auto tag = selected_;
            lock.unlock();
            urlTest(tag);
            lock.lock();
        } while (!stateChanged_.wait_for(lock, stop, period, [&] {
            // The number catches a restart that was over before this thread woke, when the state
            // reads STARTED again. A period that merely runs out makes this false and leads to the
            // next test; a stop request can do so too, hence the separate check after it.
            return state_ != qcore::STARTED || starts_ != tested;
        }) && !stop.stop_requested());
    }
}

// Sends the figures once a period while the core is started and somebody listens, and sleeps
// without polling otherwise.
void ProxyCore::tickSystemInfo(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    while (stateChanged_.wait(lock, stop, [this] { return state_ == qcore::STARTED && systemInfo_.listened(); })) {
        // Wakes early only to end; a stop of the core shows in the state once the second is over.
        if (stateChanged_.wait_for(lock, stop, kSystemInfoPeriod, [] { return false; }) || stop.stop_requested()) {
            return;
        }
        // systemInfo() locks mutex_ itself. The core may stop in this gap; the figures are then
        // missing and nothing is sent.
        lock.unlock();
        const auto info = systemInfo();
        lock.lock();
        // Figures equal to the last ones sent are not sent again: an idle connection sends nothing, and every stream
        // already shows them.
        if (auto serialized = info ? info->SerializeAsString() : std::string(); info && serialized != systemInfoSent_) {
            systemInfoSent_ = std::move(serialized);
            systemInfo_.publish(*info);
        }
    }
}

// Gives nothing unless the core is started. Names are copied under the lock and the engine asked
// without it; when it has no traffic figures, those fields keep their defaults and
// trafficavailable stays unset.
std::optional<qcore::SystemInfo> ProxyCore::systemInfo() {
    std::string outbound;
    std::string profile;
    {
        std::lock_guard lock(mutex_);
        if (state_ != qcore::STARTED) {
            return std::nullopt;
        }
        outbound = selected_;
        profile = profileName_;
    }
    qcore::SystemInfo info;
    if (const auto traffic = engine_->traffic()) {
        info.set_trafficavailable(true);
        info.set_uplink(traffic->uplink);
        info.set_downlink(traffic->downlink);
        info.set_uplinktotal(traffic->uplinkTotal);
        info.set_downlinktotal(traffic->downlinkTotal);
    }
    info.set_currentoutbound(outbound);
    info.set_currentprofile(profile);
    return info;
}

// Takes no lock of the core's, and has to stay so: it is called both with mutex_ held and without,
// the engine's callback included.
void ProxyCore::log(qcore::LogLevel level, qcore::LogType type, const std::string& message) {
    const auto now = std::chrono::system_clock::now();
    qcore::LogMessage entry;
    entry.set_level(level);
    entry.set_type(type);
    entry.set_message(localStamp(now) + message);
    *entry.mutable_time() = timestampOf(now);
    logs_.publish(entry);
}

// Passes a ready message on as it is: unlike log(), it puts no stamp before the text and fills in
// only a missing time.
void ProxyCore::emitLog(qcore::LogMessage message) {
    if (!message.has_time()) {
        *message.mutable_time() = timestampOf(std::chrono::system_clock::now());
    }
    logs_.publish(message);
}

// Reaches the present watchers without touching state_, so one who subscribes later is told the
// core's real state instead.
void ProxyCore::pushStatus(const qcore::CoreInfoResponse& status) {
    status_.publish(status);
}

void ProxyCore::endStreams(StreamKind kind, const grpc::Status& status) {
    switch (kind) {
    case StreamKind::Status:
        status_.closeAll(status);
        break;
    case StreamKind::Outbounds:
        outbounds_.closeAll(status);
        break;
    case StreamKind::MainOutbounds:
        mainOutbounds_.closeAll(status);
        break;
    case StreamKind::SystemInfo:
        systemInfo_.closeAll(status);
        break;
    case StreamKind::Logs:
        logs_.closeAll(status);
        break;
    }
}

// A kind of stream added to StreamKind has to be listed here too, or its watchers would not be
// told when the core shuts down.
void ProxyCore::endAllStreams(const grpc::Status& status) {
    for (auto kind : {StreamKind::Status, StreamKind::Outbounds, StreamKind::MainOutbounds, StreamKind::SystemInfo,
                      StreamKind::Logs}) {
        endStreams(kind, status);
    }
}

void ProxyCore::reset() {
    engine_->stop();
    std::lock_guard lock(mutex_);
    // Noted before the fields are cleared, so that watchers hear of a stop only if the core was
    // not stopped already. The streams themselves stay open.
    const bool wasStopped = state_ == qcore::STOPPED;
    items_.clear();
    selected_.clear();
    profileName_.clear();
    configPath_.clear();
    options_ = nlohmann::json::object();
    timing_ = usualTiming_;
    delayPlan_ = DelayPlan{};
    logEmitter_.setRate(0, std::nullopt);
    if (!wasStopped) {
        setStateLocked(qcore::STOPPED);
        publishGroupsLocked();
    }
}

} // namespace zelno::corelib
