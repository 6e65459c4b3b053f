/*
 * Builds what a test needs to run the engine and look at its processes. A list of tags becomes a
 * profile, and the profile becomes an engine configuration together with a record of each
 * outbound, either served or refused. In that configuration every served outbound has a probe
 * inbound of its own, and one more outbound carries the user's traffic. The remaining helpers
 * derive the trojan key from a password, tell whether the engine program is present and list a
 * process's children. They share no state, so each can be called alone.
 */
#pragma once

#include "engine_config.h"
#include "group_listing_reading.h"
#include "v2ray_engine.h"

#include <QCryptographicHash>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelno::test {

// A translator for tests that need the real engine but not the real translation: every outbound of the profile goes
// straight out ("freedom"), except that a tag starting with "dead" drops everything ("blackhole") and one starting
// with "grpc" is refused. The user's traffic goes out through the selected outbound's copy, as in the real layout.
inline std::expected<corelib::EngineConfig, std::string> directTranslation(const nlohmann::ordered_json& profile,
                                                                           const nlohmann::json& options,
                                                                           const corelib::EngineListeners& listeners,
                                                                           std::string_view selected,
                                                                           const nlohmann::ordered_json& = {}) {
    using namespace corelib;
    EngineConfig result;
    auto& config = result.config;
    config["log"] = {{"loglevel", options.value("log-level", std::string("info"))}};
    config["inbounds"] = nlohmann::ordered_json::array();
    // The inbound asks for the run's key, as in the real layout.
    config["inbounds"].push_back({{"tag", kEngineSocksInboundTag},
                                  {"listen", "127.0.0.1"},
                                  {"port", listeners.inboundPort},
                                  {"protocol", "trojan"},
                                  {"settings", {{"clients", {{{"password", listeners.password}}}}}}});
    // The address in the settings is not where calls end up: the first routing rule hands whatever
    // enters here to the API's tag.
    config["inbounds"].push_back({{"tag", kEngineApiInboundTag},
                                  {"listen", listeners.apiAddress},
                                  {"port", listeners.apiPort},
                                  {"protocol", "dokodemo-door"},
                                  {"settings", {{"address", "127.0.0.1"}}}});
    config["outbounds"] = nlohmann::ordered_json::array();
    auto rules = nlohmann::ordered_json::array();
    // Rules pile up in a local array and are copied into the configuration near the end, so a call
    // made after that copy would have no effect.
    const auto route = [&rules](nlohmann::ordered_json inbounds, std::string_view outbound) {
        rules.push_back({{"type", "field"}, {"inboundTag", std::move(inbounds)}, {"outboundTag", outbound}});
    };
    route(nlohmann::ordered_json::array({kEngineApiInboundTag}), kEngineApiTag);
    // Serves both the outbounds and the selected copy, so the two behave alike. The match is on
    // the start of the tag: "dead-1" drops its traffic, "undead" does not.
    const auto protocolOf = [](const std::string& tag) { return tag.starts_with("dead") ? "blackhole" : "freedom"; };
    // The profile is const, so "outbounds" must exist: reading a missing key this way is undefined
    // in nlohmann::json. An empty array is fine and ends in the error below.
    for (const auto& outbound : profile["outbounds"]) {
        const auto tag = outbound.value("tag", std::string());
        // A refused outbound is still recorded, with its reason and an empty probe socket, but
        // gets no inbound, outbound or rule.
        EngineOutbound served{.tag = tag, .refusal = std::nullopt, .probeSocket = {}};
        if (tag.starts_with("grpc")) {
            served.refusal = "transport grpc is not supported by the engine";
        } else {
            // The number is the outbound's position in the profile, since refused ones count too:
            // tags "a", "grpc-x", "b" give probe-0 and probe-2.
            served.probeSocket = listeners.probeDirectory + "/probe-" + std::to_string(result.outbounds.size());
            config["inbounds"].push_back({{"tag", "probe-" + tag},
                                          {"listen", served.probeSocket},
                                          {"protocol", "http"},
                                          {"settings", nlohmann::ordered_json::object()}});
            config["outbounds"].push_back({{"tag", tag}, {"protocol", protocolOf(tag)}});
            route(nlohmann::ordered_json::array({"probe-" + tag}), tag);
            // The first served outbound is the fallback and a later match replaces it. With "a"
            // and "b" served, asking for "b" takes "a" and then "b"; asking for a refused or
            // unknown tag leaves "a".
            if (result.selected.empty() || tag == selected) {
                result.selected = tag;
            }
        }
        result.outbounds.push_back(served);
    }
    if (result.selected.empty()) {
        return std::unexpected("no outbound can be served");
    }
    nlohmann::ordered_json select = {{"tag", kEngineSelectTag}, {"protocol", protocolOf(result.selected)}};
    // V2Ray sends traffic that matches no rule to the first outbound, so the copy goes to the
    // front to make the selection the default as well.
    config["outbounds"].insert(config["outbounds"].begin(), std::move(select));
    route(nlohmann::ordered_json::array({kEngineSocksInboundTag}), kEngineSelectTag);
    config["routing"] = {{"rules", rules}};
    // This tag must equal the one in the first rule, or calls to the API inbound would not reach
    // these services.
    config["api"] = {{"tag", kEngineApiTag},
                     {"services", nlohmann::ordered_json::array({"HandlerService", "StatsService", "LoggerService"})}};
    return result;
}

// What begins a trojan request with this password.
inline std::string trojanKey(const std::string& password) {
    // SHA-224 gives 28 bytes, so the key is 56 lower-case hex characters.
    return QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha224)
        .toHex()
        .toStdString();
}

inline bool engineInstalled() {
    return std::filesystem::exists(std::string(corelib::V2rayEngine::kProgram));
}

// The processes this one started that still run (zombies included).
inline std::vector<pid_t> childrenOf(pid_t parent) {
    // Linux lists children under the thread that started them, so every thread's file is read; the
    // main thread's alone would miss those started by workers. A parent that no longer exists
    // makes the directory iterator throw.
    std::vector<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task")) {
        std::ifstream file(task.path() / "children");
        pid_t child = 0;
        while (file >> child) {
            children.push_back(child);
        }
    }
    return children;
}

// A profile of outbounds with these tags, as Parse stores one.
inline nlohmann::ordered_json profileOf(const std::vector<std::string>& tags) {
    nlohmann::ordered_json profile;
    // Set even when there are no tags, because directTranslation reads this key without checking
    // for it.
    profile["outbounds"] = nlohmann::ordered_json::array();
    for (const auto& tag : tags) {
        // directTranslation looks at the tag alone, so the type, server and port given here do not
        // affect its result.
        profile["outbounds"].push_back({{"type", "vmess"}, {"tag", tag}, {"server", "127.0.0.1"}, {"server_port", 9}});
    }
    return profile;
}

} // namespace zelno::test
