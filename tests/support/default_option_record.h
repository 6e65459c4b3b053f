/*
 * Holds one set of option values in two forms: a SingboxConfigOption built in code and the JSON
 * text expected for it. The two must change together, because a value edited in one form alone no
 * longer matches the other. Several values look different in the text: a range such as 10 to 30 is
 * written "10-30", the 600s interval is the plain number 600, and an absent profile id is null.
 * The text's keys stand in the order of the record's fields, so a new option belongs at the same
 * place in both.
 */
#pragma once

#include "singbox/model/singbox_config_option.h"

#include <chrono>

namespace zelno::test {

// The record an empty preference store assembles, with neutral stand-ins for the resolver and test-page constants.
inline SingboxConfigOption defaultOptionRecord() {
    using namespace std::chrono_literals;
    // Designated initializers must follow the order in which the struct declares its members, so a
    // field put elsewhere in this list does not compile. Enum values have their own spelling in
    // the JSON below: IPv6Mode::disable stands there as "ipv4_only", DomainStrategy::auto_ as an
    // empty string, and PsiphonRegion::auto_ as "AUTO". Both chain parts carry warp, psiphon and
    // profile settings whatever their mode is, so extraSecurity in warp mode still has a psiphon
    // region. The warp settings differ between them: extraSecurity gives just a license key, while
    // unblocker adds the clean address, port and noise values.
    return SingboxConfigOption{
        .region = QStringLiteral("other"),
        .balancerStrategy = BalancerStrategy::roundRobin,
        .useXrayCoreWhenPossible = false,
        .executeConfigAsIs = false,
        .logLevel = LogLevel::warn,
        .resolveDestination = false,
        .ipv6Mode = IPv6Mode::disable,
        .remoteDnsAddress = QStringLiteral("tcp://1.1.1.1"),
        .remoteDnsDomainStrategy = DomainStrategy::auto_,
        .directDnsAddress = QStringLiteral("1.1.1.1"),
        .directDnsDomainStrategy = DomainStrategy::auto_,
        .mixedPort = 12334,
        .tproxyPort = 12335,
        .directPort = 12337,
        .redirectPort = 12336,
        .enableMixedPort = true,
        .enableTproxyPort = true,
        .enableDirectPort = true,
        .enableRedirectPort = true,
        .tunImplementation = TunImplementation::gvisor,
        .mtu = 9000,
        .strictRoute = true,
        .connectionTestUrl = QStringLiteral("http://captive.apple.com/hotspot-detect.html"),
        .urlTestInterval = 600s,
        .enableClashApi = true,
        .clashApiPort = 16756,
        .enableTun = false,
        .setSystemProxy = true,
        .allowConnectionFromLan = false,
        .lanSharingPassword = QString(),
        .enableFakeDns = false,
        .independentDnsCache = true,
        .routeRule = JsonMap(),
        .tlsTricks =
            SingboxTlsTricks{
                .enableFragment = false,
                .fragmentSize = OptionalRange{10, 30},
                .fragmentSleep = OptionalRange{2, 8},
                .mixedSniCase = false,
                .enablePadding = false,
                .paddingSize = OptionalRange{1, 1500},
            },
        .chainStatus = ChainStatus::off,
        .extraSecurity =
            SingboxExtraSecurityOption{
                .mode = ChainMode::warp,
                .warp = {.licenseKey = QString()},
                .psiphon = {.region = PsiphonRegion::auto_, .conduitPairingId = QString()},
                .profile = {.id = std::nullopt},
            },
        .unblocker =
            SingboxUnblockerOption{
                .mode = ChainMode::psiphon,
                .warp =
                    {
                        .licenseKey = QString(),
                        .cleanIp = QStringLiteral("auto"),
                        .cleanPort = 0,
                        .noise = OptionalRange{1, 3},
                        .noiseSize = OptionalRange{10, 30},
                        .noiseDelay = OptionalRange{10, 30},
                        .noiseMode = QStringLiteral("m4"),
                    },
                .psiphon = {.region = PsiphonRegion::auto_, .conduitPairingId = QString()},
                .profile = {.id = std::nullopt},
            },
    };
}

// The record an empty store assembles, key for key and in order.
inline constexpr auto defaultRecordJson = R"({
  "region": "other", "balancer-strategy": "round-robin", "use-xray-core-when-possible": false,
  "execute-config-as-is": false, "log-level": "warn", "resolve-destination": false,
  "ipv6-mode": "ipv4_only", "remote-dns-address": "tcp://1.1.1.1", "remote-dns-domain-strategy": "",
  "direct-dns-address": "1.1.1.1", "direct-dns-domain-strategy": "",
  "mixed-port": 12334, "tproxy-port": 12335, "direct-port": 12337, "redirect-port": 12336,
  "enable-mixed-port": true, "enable-tproxy-port": true, "enable-direct-port": true,
  "enable-redirect-port": true, "tun-implementation": "gvisor", "mtu": 9000, "strict-route": true,
  "connection-test-url": "http://captive.apple.com/hotspot-detect.html", "url-test-interval": 600,
  "enable-clash-api": true, "clash-api-port": 16756, "enable-tun": false, "set-system-proxy": true,
  "allow-connection-from-lan": false, "lan-sharing-password": "", "enable-fake-dns": false,
  "independent-dns-cache": true, "route-rule": {},
  "tls-tricks": {"enable-fragment": false, "fragment-size": "10-30", "fragment-sleep": "2-8",
                 "mixed-sni-case": false, "enable-padding": false, "padding-size": "1-1500"},
  "chain-status": "off",
  "extra-security": {"mode": "warp", "warp": {"license-key": ""},
                     "psiphon": {"region": "AUTO", "conduit-pairing-id": ""}, "profile": {"id": null}},
  "unblocker": {"mode": "psiphon",
                "warp": {"license-key": "", "clean-ip": "auto", "clean-port": 0, "noise": "1-3",
                         "noise-size": "10-30", "noise-delay": "10-30", "noise-mode": "m4"},
                "psiphon": {"region": "AUTO", "conduit-pairing-id": ""}, "profile": {"id": null}}
})";

} // namespace zelno::test
