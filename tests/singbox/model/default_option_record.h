/*
 * Builds a complete SingboxConfigOption, filled in field by field, as a fixed starting point for
 * tests of encoding, decoding, equality and text form. Each call returns a fresh value and nothing
 * is shared, so a test can change one field of its copy and compare it with a second, untouched
 * record. The record's tests spell out several of these literals, such as the 600 s test interval
 * and the fragment size of 10 to 30, so a change here has to be carried over to those
 * expectations.
 */
#pragma once

#include "singbox/model/singbox_config_option.h"

#include <chrono>

namespace zelno::test {

// The record an empty preference store assembles, with neutral stand-ins for the resolver and test-page constants.
inline SingboxConfigOption defaultOptionRecord() {
    using namespace std::chrono_literals;
    // Designated initialisers have to follow the declaration order of the members, which is why
    // redirectPort 12336 comes after directPort 12337. A member left out can still compile and
    // take its default, so a new option needs its own line here. Both chain options are filled in
    // although chainStatus is off, so tests can reach the nested parts without building them
    // first.
    return SingboxConfigOption{
        .region = QStringLiteral("other"),
        .balancerStrategy = BalancerStrategy::roundRobin,
        .useXrayCoreWhenPossible = false,
        .executeConfigAsIs = false,
        .logLevel = LogLevel::warn,
        .resolveDestination = false,
        .ipv6Mode = IPv6Mode::disable,
        .remoteDnsAddress = QStringLiteral("tcp://198.51.100.1"),
        .remoteDnsDomainStrategy = DomainStrategy::auto_,
        .directDnsAddress = QStringLiteral("198.51.100.2"),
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
        .connectionTestUrl = QStringLiteral("http://captive.example/hotspot-detect.html"),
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

} // namespace zelno::test
