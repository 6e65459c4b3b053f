#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelno::corelib {

// Tags the translated configuration gives its own parts.
inline constexpr std::string_view kEngineSelectTag = "select"; // copy of the chosen outbound; the user's traffic
inline constexpr std::string_view kEngineDirectTag = "direct";
inline constexpr std::string_view kEngineBlockTag = "block";
inline constexpr std::string_view kEngineApiTag = "api";
inline constexpr std::string_view kEngineSocksInboundTag = "socks-in";
inline constexpr std::string_view kEngineApiInboundTag = "api-in";
// The account a LAN client names when sharing asks for a password.
inline constexpr std::string_view kEngineLanUser = "quorvel";
// Put before the tags of the chain profile's outbounds.
inline constexpr std::string_view kEngineChainPrefix = "chain:";

// Where the engine's own listeners go; the caller chooses them.
struct EngineListeners {
    // The port on 127.0.0.1 the mixed port hands its clients to: every request and UDP association as a trojan one with
    // `password`, made for each run, so that no other local user can use it.
    std::uint16_t inboundPort = 0;
    std::string password;
    // The API inbound (StatsService, HandlerService, LoggerService).
    std::string apiAddress = "127.0.0.1";
    std::uint16_t apiPort = 0;
    // Absolute path of a private (0700) directory: each served outbound gets a delay probe there, an HTTP proxy on a
    // Unix socket that sends everything through that outbound.
    std::string probeDirectory;
};

// One proxy outbound of the profile as the engine sees it.
struct EngineOutbound {
    // The profile's tag; a served outbound carries it in the configuration too.
    std::string tag;
    // Why the engine cannot serve it, e.g. "transport grpc is not supported by the engine"; nothing when served.
    std::optional<std::string> refusal;
    // The Unix socket of its delay probe; empty when refused.
    std::string probeSocket;

    bool operator==(const EngineOutbound&) const = default;
};

struct EngineConfig {
    // v2ray's configuration. It holds credentials: it goes to the engine on standard input and nowhere else.
    nlohmann::ordered_json config;
    // Every proxy outbound of the profile in its order, served or not.
    std::vector<EngineOutbound> outbounds;
    // The tag of the served outbound the "select" copy carries.
    std::string selected;
    // One reason per option or part of the profile the engine cannot express, each for one log line at Start.
    // Never holds a credential.
    std::vector<std::string> unexpressed;
    // Whether a rule routes by the client's address: the SOCKS and HTTP inbounds then expect each connection to begin
    // with a PROXY protocol (version 1) header naming the mixed port's client, since they see only the mixed port.
    bool clientAddressHeader = false;
};

// The profile the active chain level goes through, as the option record names it.
struct ChainProfile {
    // "extra_security" or "unblocker".
    std::string level;
    // Empty when the record names none.
    std::string id;
};

// Nothing unless the active chain level goes through another profile.
std::optional<ChainProfile> chainProfileOf(const nlohmann::json& options);

// Why the engine can serve none of the outbounds of a configuration as Parse stores it, in the words a start would fail
// with ("no outbound the engine can serve (protocol hysteria2, transport grpc)"), leaving the options aside; nothing
// when it can serve one.
std::optional<std::string> unservedProfile(const nlohmann::ordered_json& profile);

// Translates a configuration as Parse stores it (sing-box-style JSON with "outbounds") and the option record (the
// JSON object checkOptions accepted) into v2ray's configuration. An allow-list: a protocol, transport, TLS or other
// field it does not know refuses that outbound with a reason instead of being passed through. `selected` names the
// outbound to carry the user's traffic; when it is empty or not served, the profile selector's default, else the
// first served outbound. With "enable-mixed-port" off there are no SOCKS and HTTP inbounds; with
// "allow-connection-from-lan" and a sharing password the HTTP one asks for the user "quorvel" with that password.
// With a chain level through a profile, `chainProfile` is that profile as Parse stored it: the unblocker's outbound
// carries every connection of the main profile's outbounds, or the user's traffic leaves through the extra-security
// outbound, which the chosen outbound carries. Each outbound's delay probe goes the way the user's traffic takes once
// that outbound is chosen, through the chain too. A chain the engine cannot serve is an error, never left out.
// The error says why no outbound can be served.
std::expected<EngineConfig, std::string> translateEngineConfig(const nlohmann::ordered_json& profile,
                                                               const nlohmann::json& options,
                                                               const EngineListeners& listeners,
                                                               std::string_view selected = {},
                                                               const nlohmann::ordered_json& chainProfile = {});

} // namespace zelno::corelib
