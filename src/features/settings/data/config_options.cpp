#include "features/settings/data/config_options.h"

#include "core/preferences/preferences.h"
#include "features/route_rules/data/rules_notifier.h"
#include "singbox/model/route_rule_codec.h"

namespace zelno {

namespace {

// Off names nothing, so an option record without per-app lists stays as it was.
QString perAppModeForCore(PerAppProxyMode mode) {
    return mode == PerAppProxyMode::off ? QString() : nameOf(mode);
}

} // namespace

const QList<QString>& ConfigOptions::remoteDnsAddresses() {
    static const QList<QString> addresses{
        QStringLiteral("local"),
        QStringLiteral("tcp://1.1.1.1"),
        QStringLiteral("tcp://8.8.8.8"),
        QStringLiteral("https://1.1.1.1/dns-query"),
        QStringLiteral("https://cloudflare-dns.com/dns-query"),
        QStringLiteral("tcp://9.9.9.9"),
    };
    return addresses;
}

const QList<QString>& ConfigOptions::directDnsAddresses() {
    static const QList<QString> addresses{
        QStringLiteral("local"),
        QStringLiteral("udp://223.5.5.5"),
        QStringLiteral("udp://1.1.1.1"),
        QStringLiteral("udp://8.8.8.8"),
        QStringLiteral("tcp://8.8.8.8"),
        QStringLiteral("https://1.1.1.1/dns-query"),
        QStringLiteral("https://cloudflare-dns.com/dns-query"),
        QStringLiteral("223.5.5.5"),
        QStringLiteral("1.1.1.1"),
    };
    return addresses;
}

const QList<QString>& ConfigOptions::connectionTestUrls() {
    static const QList<QString> urls{
        QStringLiteral("http://connectivitycheck.gstatic.com/generate_204"),
        QStringLiteral("https://connectivitycheck.gstatic.com/generate_204"),
        QStringLiteral("http://www.gstatic.com/generate_204"),
        QStringLiteral("https://www.gstatic.com/generate_204"),
        QStringLiteral("http://cp.cloudflare.com"),
        QStringLiteral("https://cp.cloudflare.com"),
        QStringLiteral("http://1.1.1.1"),
        QStringLiteral("http://captive.apple.com/hotspot-detect.html"),
        QStringLiteral("https://1.1.1.1"),
        QStringLiteral("http://detectportal.firefox.com"),
    };
    return urls;
}

QString ConfigOptions::directDnsAddressFor(Region region) {
    // The bare address of the first UDP offer's resolver in China, of the second one elsewhere.
    return region == Region::cn ? directDnsAddresses().at(7) : directDnsAddresses().at(8);
}

SingboxConfigOption ConfigOptions::assemble(Ref& ref) {
    const ServiceMode mode = ref.watch(serviceMode);
    const std::vector<config::Rule>& rules = ref.watch(rulesNotifierProvider);
    return SingboxConfigOption{
        .region = regionName(ref.watch(region)),
        .balancerStrategy = ref.watch(balancerStrategy),
        .useXrayCoreWhenPossible = ref.watch(useXrayCoreWhenPossible),
        .executeConfigAsIs = false,
        .logLevel = ref.watch(logLevel),
        .resolveDestination = ref.watch(resolveDestination),
        .ipv6Mode = ref.watch(ipv6Mode),
        .remoteDnsAddress = ref.watch(remoteDnsAddress),
        .remoteDnsDomainStrategy = ref.watch(remoteDnsDomainStrategy),
        .directDnsAddress = ref.watch(directDnsAddress),
        .directDnsDomainStrategy = ref.watch(directDnsDomainStrategy),
        .mixedPort = ref.watch(mixedPort),
        .tproxyPort = ref.watch(tproxyPort),
        .directPort = ref.watch(directPort),
        .redirectPort = ref.watch(redirectPort),
        .enableMixedPort = ref.watch(enableMixedPort),
        .enableTproxyPort = ref.watch(enableTproxyPort),
        .enableDirectPort = ref.watch(enableDirectPort),
        .enableRedirectPort = ref.watch(enableRedirectPort),
        .tunImplementation = ref.watch(tunImplementation),
        .mtu = ref.watch(mtu),
        .strictRoute = ref.watch(strictRoute),
        .connectionTestUrl = ref.watch(connectionTestUrl),
        .urlTestInterval = ref.watch(urlTestInterval),
        .enableClashApi = ref.watch(enableClashApi),
        .clashApiPort = ref.watch(clashApiPort),
        .enableTun = mode == ServiceMode::tun,
        .setSystemProxy = mode == ServiceMode::systemProxy,
        .allowConnectionFromLan = ref.watch(allowConnectionFromLan),
        .lanSharingPassword = ref.watch(lanSharingPassword),
        .enableFakeDns = ref.watch(enableFakeDns),
        .independentDnsCache = ref.watch(independentDnsCache),
        .routeRule = JsonMap(RouteRuleCodec::toProto3Json(routeRuleOf(rules))),
        .tlsTricks =
            SingboxTlsTricks{
                .enableFragment = ref.watch(enableTlsFragment),
                .fragmentSize = ref.watch(tlsFragmentSize),
                .fragmentSleep = ref.watch(tlsFragmentSleep),
                .mixedSniCase = ref.watch(enableTlsMixedSniCase),
                .enablePadding = ref.watch(enableTlsPadding),
                .paddingSize = ref.watch(tlsPaddingSize),
            },
        .chainStatus = ref.watch(chainStatus),
        .extraSecurity =
            SingboxExtraSecurityOption{
                .mode = ref.watch(extraSecurityMode),
                .warp = {.licenseKey = ref.watch(extraSecurityWarpLicenseKey)},
                .psiphon = {.region = ref.watch(extraSecurityPsiphonRegion),
                            .conduitPairingId = ref.watch(extraSecurityPsiphonConduitPairingId)},
                .profile = {.id = ref.watch(extraSecurityProfileId)},
            },
        .unblocker =
            SingboxUnblockerOption{
                .mode = ref.watch(unblockerMode),
                .warp =
                    {
                        .licenseKey = ref.watch(unblockerWarpLicenseKey),
                        .cleanIp = ref.watch(unblockerWarpCleanIp),
                        .cleanPort = ref.watch(unblockerWarpPort),
                        .noise = ref.watch(unblockerWarpNoise),
                        .noiseSize = ref.watch(unblockerWarpNoiseSize),
                        .noiseDelay = ref.watch(unblockerWarpNoiseDelay),
                        .noiseMode = ref.watch(unblockerWarpNoiseMode),
                    },
                .psiphon = {.region = ref.watch(unblockerPsiphonRegion),
                            .conduitPairingId = ref.watch(unblockerPsiphonConduitPairingId)},
                .profile = {.id = ref.watch(unblockerProfileId)},
            },
        .perAppProxyMode = perAppModeForCore(ref.watch(Preferences::perAppProxyMode)),
    };
}

const QList<OptionPreference>& ConfigOptions::preferences() {
    return declaredOptionPreferences();
}

const QStringList& ConfigOptions::privatePreferencesKeys() {
    static const QStringList paths = [] {
        QStringList secret;
        for (const OptionPreference& preference : preferences()) {
            if (preference.provider().isSecret())
                secret << preference.path();
        }
        return secret;
    }();
    return paths;
}

} // namespace zelno

ZELNO_PREFERENCE_INSTANCES(, zelno::Region, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::BalancerStrategy, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::ServiceMode, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::LogLevel, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::IPv6Mode, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::DomainStrategy, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::TunImplementation, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::OptionalRange, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::ChainStatus, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::ChainMode, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::PsiphonRegion, QString)
ZELNO_PREFERENCE_INSTANCES(, std::optional<QString>, QString)
ZELNO_PREFERENCE_INSTANCES(, std::chrono::microseconds, qint64)
ZELNO_STATE_INSTANCES(, zelno::Region)
ZELNO_STATE_INSTANCES(, zelno::BalancerStrategy)
ZELNO_STATE_INSTANCES(, zelno::ServiceMode)
ZELNO_STATE_INSTANCES(, zelno::LogLevel)
ZELNO_STATE_INSTANCES(, zelno::IPv6Mode)
ZELNO_STATE_INSTANCES(, zelno::DomainStrategy)
ZELNO_STATE_INSTANCES(, zelno::TunImplementation)
ZELNO_STATE_INSTANCES(, zelno::OptionalRange)
ZELNO_STATE_INSTANCES(, zelno::ChainStatus)
ZELNO_STATE_INSTANCES(, zelno::ChainMode)
ZELNO_STATE_INSTANCES(, zelno::PsiphonRegion)
ZELNO_STATE_INSTANCES(, std::chrono::microseconds)
ZELNO_STATE_INSTANCES(, zelno::SingboxConfigOption)
ZELNO_PROVIDER_INSTANCES(, zelno::SingboxConfigOption)
