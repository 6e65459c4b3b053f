#pragma once

#include "singbox/model/balancer_strategy.h"
#include "singbox/model/chain_status.h"
#include "singbox/model/domain_strategy.h"
#include "singbox/model/ipv6_mode.h"
#include "singbox/model/json_map.h"
#include "singbox/model/log_level.h"
#include "singbox/model/singbox_extra_security_option.h"
#include "singbox/model/singbox_tls_tricks.h"
#include "singbox/model/singbox_unblocker_option.h"
#include "singbox/model/tun_implementation.h"

#include <QString>
#include <chrono>
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>

namespace zelno {

// Every option handed to the core beside a profile's configuration. Its JSON is a wire format shared with the
// core: kebab-case keys in exactly the order of the fields below.
struct SingboxConfigOption {
    QString region; // the routing region's name
    BalancerStrategy balancerStrategy;
    bool useXrayCoreWhenPossible;
    bool executeConfigAsIs;
    LogLevel logLevel;
    bool resolveDestination;
    IPv6Mode ipv6Mode;
    QString remoteDnsAddress;
    DomainStrategy remoteDnsDomainStrategy;
    QString directDnsAddress;
    DomainStrategy directDnsDomainStrategy;
    qint64 mixedPort;
    qint64 tproxyPort;
    qint64 directPort;
    qint64 redirectPort;
    bool enableMixedPort;
    bool enableTproxyPort;
    bool enableDirectPort;
    bool enableRedirectPort;
    TunImplementation tunImplementation;
    qint64 mtu;
    bool strictRoute;
    QString connectionTestUrl;
    // Sent as whole seconds.
    std::chrono::microseconds urlTestInterval;
    bool enableClashApi;
    qint64 clashApiPort;
    bool enableTun;
    bool setSystemProxy;
    bool allowConnectionFromLan;
    QString lanSharingPassword; // secret
    bool enableFakeDns;
    bool independentDnsCache;
    JsonMap routeRule;
    SingboxTlsTricks tlsTricks;
    ChainStatus chainStatus;
    SingboxExtraSecurityOption extraSecurity;
    SingboxUnblockerOption unblocker;
    // The per-app mode ("include" or "exclude"), sent only so that the core can say it does not route by
    // application; empty while the mode is off, and then absent from the JSON.
    QString perAppProxyMode = {};

    nlohmann::ordered_json toJson() const;
    // Strict: every listed key with the right JSON type, or a failure naming the first offending key.
    static std::expected<SingboxConfigOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxConfigOption&) const = default;
};

// Diagnostic text form; the LAN-sharing password and both licence keys print masked.
QString textOf(const SingboxConfigOption& option);
std::size_t qHash(const SingboxConfigOption& option, std::size_t seed = 0);

} // namespace zelno
