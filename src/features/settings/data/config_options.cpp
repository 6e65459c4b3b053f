/*
 * Defines the options with their stored keys, defaults and conversions, and gathers their values
 * into one SingboxConfigOption. The first argument of an entry describes the stored preference;
 * the second, where given, is its path, in which a dot marks a nested group, as in
 * tls-tricks.fragment-size. singboxConfigOptions is the provider that runs assemble(), which
 * watches the entries together with the route rules and the per-app mode. preferences() and
 * privatePreferencesKeys() serve code that needs the declared options as a list, or the paths of
 * the secret ones.
 */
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

// Positions matter: directDnsAddress takes entry 2 as its fixed default, and directDnsAddressFor()
// returns entries 7 and 8, the two bare addresses at the end. Add new offers after those, or
// adjust the indexes with them.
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

// connectionTestUrl takes its default by position, entry 7, so a change of order above that entry
// changes the default as well.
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

// Defined here once, in the order the options file lists them, rather than in every file that reads one.
const OptionEntry<Region, QString> ConfigOptions::region{{.key = QStringLiteral("region"),
                                                          .defaultValue = Region::other,
                                                          .mapFrom = regionFromStored,
                                                          .mapTo = regionToStored},
                                                         QStringLiteral("region")};
// enumPreference() needs just the key and the default for an enum kept as text. The region entry
// above names its own pair of conversion functions instead.
const OptionEntry<BalancerStrategy, QString> ConfigOptions::balancerStrategy{
    enumPreference(QStringLiteral("balancer-strategy"), BalancerStrategy::roundRobin),
    QStringLiteral("balancer-strategy")};
// An entry with a single type argument has no separate stored type, so it gives neither mapFrom
// nor mapTo.
const OptionEntry<bool> ConfigOptions::useXrayCoreWhenPossible{
    {.key = QStringLiteral("use-xray-core-when-possible"), .defaultValue = false},
    QStringLiteral("use-xray-core-when-possible")};
// With systemProxy as the value, assemble() sets setSystemProxy and leaves enableTun off.
const OptionEntry<ServiceMode, QString> ConfigOptions::serviceMode{
    enumPreference(QStringLiteral("service-mode"), ServiceMode::systemProxy), QStringLiteral("service-mode")};
const OptionEntry<LogLevel, QString> ConfigOptions::logLevel{
    enumPreference(QStringLiteral("log-level"), LogLevel::warn), QStringLiteral("log-level")};
const OptionEntry<bool> ConfigOptions::resolveDestination{
    {.key = QStringLiteral("resolve-destination"), .defaultValue = false}, QStringLiteral("resolve-destination")};
const OptionEntry<IPv6Mode, QString> ConfigOptions::ipv6Mode{
    enumPreference(QStringLiteral("ipv6-mode"), IPv6Mode::disable), QStringLiteral("ipv6-mode")};
const OptionEntry<QString> ConfigOptions::remoteDnsAddress{{.key = QStringLiteral("remote-dns-address"),
                                                            .defaultValue = remoteDnsAddresses().at(1),
                                                            .validator = isNotBlank,
                                                            .possibleValues = remoteDnsAddresses()},
                                                           QStringLiteral("remote-dns-address")};
// The enumerator ends in an underscore because auto is a C++ keyword.
const OptionEntry<DomainStrategy, QString> ConfigOptions::remoteDnsDomainStrategy{
    enumPreference(QStringLiteral("remote-dns-domain-strategy"), DomainStrategy::auto_),
    QStringLiteral("remote-dns-domain-strategy")};
const OptionEntry<QString> ConfigOptions::directDnsAddress{
    {.key = QStringLiteral("direct-dns-address"),
     .defaultValue = directDnsAddresses().at(2),
     .defaultValueFunction = [](Ref& ref) -> std::optional<QString> { return directDnsAddressFor(ref.read(region)); },
     .validator = isNotBlank,
     .possibleValues = directDnsAddresses()},
    QStringLiteral("direct-dns-address")};
const OptionEntry<DomainStrategy, QString> ConfigOptions::directDnsDomainStrategy{
    enumPreference(QStringLiteral("direct-dns-domain-strategy"), DomainStrategy::auto_),
    QStringLiteral("direct-dns-domain-strategy")};
// The four listener ports default to different numbers, 12334 to 12337, and their switches all
// default to on, so the defaults must not clash. Note that 12336 is the redirect port and 12337
// the direct one. Keep a new default clear of these and of the Clash API's 16756.
const OptionEntry<qint64> ConfigOptions::mixedPort{
    {.key = QStringLiteral("mixed-port"), .defaultValue = 12334, .validator = isPortNumber},
    QStringLiteral("mixed-port")};
const OptionEntry<qint64> ConfigOptions::tproxyPort{
    {.key = QStringLiteral("tproxy-port"), .defaultValue = 12335, .validator = isPortNumber},
    QStringLiteral("tproxy-port")};
const OptionEntry<qint64> ConfigOptions::directPort{
    {.key = QStringLiteral("direct-port"), .defaultValue = 12337, .validator = isPortNumber},
    QStringLiteral("direct-port")};
const OptionEntry<qint64> ConfigOptions::redirectPort{
    {.key = QStringLiteral("redirect-port"), .defaultValue = 12336, .validator = isPortNumber},
    QStringLiteral("redirect-port")};
// The switch is a preference apart from the port number, so turning a listener off does not lose
// the number that was chosen for it.
const OptionEntry<bool> ConfigOptions::enableMixedPort{
    {.key = QStringLiteral("enable-mixed-port"), .defaultValue = true}, QStringLiteral("enable-mixed-port")};
const OptionEntry<bool> ConfigOptions::enableTproxyPort{
    {.key = QStringLiteral("enable-tproxy-port"), .defaultValue = true}, QStringLiteral("enable-tproxy-port")};
const OptionEntry<bool> ConfigOptions::enableDirectPort{
    {.key = QStringLiteral("enable-direct-port"), .defaultValue = true}, QStringLiteral("enable-direct-port")};
const OptionEntry<bool> ConfigOptions::enableRedirectPort{
    {.key = QStringLiteral("enable-redirect-port"), .defaultValue = true}, QStringLiteral("enable-redirect-port")};
const OptionEntry<TunImplementation, QString> ConfigOptions::tunImplementation{
    enumPreference(QStringLiteral("tun-implementation"), TunImplementation::gvisor),
    QStringLiteral("tun-implementation")};
const OptionEntry<qint64> ConfigOptions::mtu{{.key = QStringLiteral("mtu"), .defaultValue = 9000},
                                             QStringLiteral("mtu")};
const OptionEntry<bool> ConfigOptions::strictRoute{{.key = QStringLiteral("strict-route"), .defaultValue = true},
                                                   QStringLiteral("strict-route")};
const OptionEntry<QString> ConfigOptions::connectionTestUrl{{.key = QStringLiteral("connection-test-url"),
                                                             .defaultValue = connectionTestUrls().at(7),
                                                             .validator = isTestUrl,
                                                             .possibleValues = connectionTestUrls()},
                                                            QStringLiteral("connection-test-url")};
// Held in microseconds but stored as a qint64 through the two conversion functions. The default of
// 600 seconds converts without loss to 600000000 microseconds, that is ten minutes. Both functions
// have to use the same unit, or a stored interval would come back as a different length.
const OptionEntry<std::chrono::microseconds, qint64> ConfigOptions::urlTestInterval{
    {.key = QStringLiteral("url-test-interval"),
     .defaultValue = std::chrono::seconds(600),
     .mapFrom = secondsFromStored,
     .mapTo = secondsToStored},
    QStringLiteral("url-test-interval")};
// Gives no path, unlike most entries around it; assemble() still puts the value into the record.
const OptionEntry<bool> ConfigOptions::enableClashApi{
    {.key = QStringLiteral("enable-clash-api"), .defaultValue = true}};
// Has a path although its on/off switch above has none, so the two are not treated alike by code
// that goes by paths.
const OptionEntry<qint64> ConfigOptions::clashApiPort{
    {.key = QStringLiteral("clash-api-port"), .defaultValue = 16756, .validator = isPortNumber},
    QStringLiteral("clash-api-port")};
const OptionEntry<bool> ConfigOptions::allowConnectionFromLan{
    {.key = QStringLiteral("allow-connection-from-lan"), .defaultValue = false},
    QStringLiteral("allow-connection-from-lan")};
// The stored key is written with underscores and the path with hyphens. Both are fixed text: a
// changed key would no longer find the value already stored. The secret mark is what brings the
// path into privatePreferencesKeys(), so a new entry that holds a credential needs it too.
const OptionEntry<QString> ConfigOptions::lanSharingPassword{
    {.key = QStringLiteral("lan_sharing_password"), .secret = true}, QStringLiteral("lan-sharing-password")};
// This entry and the next give no path either, and both reach the record through assemble().
const OptionEntry<bool> ConfigOptions::enableFakeDns{{.key = QStringLiteral("enable-fake-dns"), .defaultValue = false}};
const OptionEntry<bool> ConfigOptions::independentDnsCache{
    {.key = QStringLiteral("independent-dns-cache"), .defaultValue = true}};
// The key and the path name the same option with their words in a different order:
// enable-tls-fragment is stored, tls-tricks.enable-fragment is the path. The prefix before the dot
// matches the nested SingboxTlsTricks that assemble() fills.
const OptionEntry<bool> ConfigOptions::enableTlsFragment{
    {.key = QStringLiteral("enable-tls-fragment"), .defaultValue = false},
    QStringLiteral("tls-tricks.enable-fragment")};
// The default is written out and not taken by index, so it has to be kept among the possible
// values by hand.
const OptionEntry<QString> ConfigOptions::fragmentPackets{
    {.key = QStringLiteral("fragment-packets"),
     .defaultValue = QStringLiteral("tlshello"),
     .possibleValues = QList<QString>{QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"),
                                      QStringLiteral("1-3"), QStringLiteral("1-4"), QStringLiteral("1-5")}},
    QStringLiteral("tls-tricks.fragment-packets")};
// A range is stored as text. rangeToStored and rangeFromStored have to undo each other, or a saved
// range would not read back as the same value; the sleep and padding ranges below share the pair.
const OptionEntry<OptionalRange, QString> ConfigOptions::tlsFragmentSize{{.key = QStringLiteral("tls-fragment-size"),
                                                                          .defaultValue = OptionalRange{10, 30},
                                                                          .mapFrom = rangeFromStored,
                                                                          .mapTo = rangeToStored},
                                                                         QStringLiteral("tls-tricks.fragment-size")};
const OptionEntry<OptionalRange, QString> ConfigOptions::tlsFragmentSleep{{.key = QStringLiteral("tls-fragment-sleep"),
                                                                           .defaultValue = OptionalRange{2, 8},
                                                                           .mapFrom = rangeFromStored,
                                                                           .mapTo = rangeToStored},
                                                                          QStringLiteral("tls-tricks.fragment-sleep")};
const OptionEntry<bool> ConfigOptions::enableTlsMixedSniCase{
    {.key = QStringLiteral("enable-tls-mixed-sni-case"), .defaultValue = false},
    QStringLiteral("tls-tricks.mixed-sni-case")};
const OptionEntry<bool> ConfigOptions::enableTlsPadding{
    {.key = QStringLiteral("enable-tls-padding"), .defaultValue = false}, QStringLiteral("tls-tricks.enable-padding")};
const OptionEntry<OptionalRange, QString> ConfigOptions::tlsPaddingSize{{.key = QStringLiteral("tls-padding-size"),
                                                                         .defaultValue = OptionalRange{1, 1500},
                                                                         .mapFrom = rangeFromStored,
                                                                         .mapTo = rangeToStored},
                                                                        QStringLiteral("tls-tricks.padding-size")};
// No path here, so the on/off state of the chain is carried by the assembled record alone as far
// as these definitions go.
const OptionEntry<ChainStatus, QString> ConfigOptions::chainStatus{
    enumPreference(QStringLiteral("chain-status"), ChainStatus::off)};
// The mode has no path, while the settings of the modes below it do. assemble() fills the warp,
// psiphon and profile groups whatever the mode is, so a change of mode does not clear what was
// entered for another one.
const OptionEntry<ChainMode, QString> ConfigOptions::extraSecurityMode{
    enumPreference(QStringLiteral("extra-security-mode"), ChainMode::warp)};
// Secret, so its path is listed by privatePreferencesKeys(). The two dots place it in the warp
// group inside extra-security.
const OptionEntry<QString> ConfigOptions::extraSecurityWarpLicenseKey{
    {.key = QStringLiteral("extra-security-warp-license-key"), .secret = true},
    QStringLiteral("extra-security.warp.license-key")};
const OptionEntry<PsiphonRegion, QString> ConfigOptions::extraSecurityPsiphonRegion{
    enumPreference(QStringLiteral("extra-security-psiphon-region"), PsiphonRegion::auto_),
    QStringLiteral("extra-security.psiphon.region")};
// Names no default, so the field keeps the initial value its own type gives it.
const OptionEntry<QString> ConfigOptions::extraSecurityPsiphonConduitPairingId{
    {.key = QStringLiteral("extra-security-psiphon-conduit-pairing-id")},
    QStringLiteral("extra-security.psiphon.conduit-pairing-id")};
// The stored type is a plain QString, which cannot hold std::nullopt, so the absence of a profile
// has to go through the optionalText functions in both directions.
const OptionEntry<std::optional<QString>, QString> ConfigOptions::extraSecurityProfileId{
    {.key = QStringLiteral("extra-security-profile-id"),
     .defaultValue = std::nullopt,
     .mapFrom = optionalTextFromStored,
     .mapTo = optionalTextToStored},
    QStringLiteral("extra-security.profile.id")};
// Starts on psiphon, while extraSecurityMode starts on warp. The unblocker entries below repeat
// the extra-security settings under keys of their own, so the two groups can hold different values
// at the same time.
const OptionEntry<ChainMode, QString> ConfigOptions::unblockerMode{
    enumPreference(QStringLiteral("unblocker-mode"), ChainMode::psiphon)};
// A separate secret from the extra-security licence key; setting one does not set the other.
const OptionEntry<QString> ConfigOptions::unblockerWarpLicenseKey{
    {.key = QStringLiteral("unblocker-warp-license-key"), .secret = true},
    QStringLiteral("unblocker.warp.license-key")};
// The default is the word auto and not an address, so a validator that takes addresses alone would
// refuse it.
const OptionEntry<QString> ConfigOptions::unblockerWarpCleanIp{
    {.key = QStringLiteral("unblocker-warp-clean-ip"), .defaultValue = QStringLiteral("auto")},
    QStringLiteral("unblocker.warp.clean-ip")};
// The stored key ends in warp-port, while the path says clean-port and the record field is
// cleanPort. All three mean this one value, so search for each spelling before a rename.
const OptionEntry<qint64> ConfigOptions::unblockerWarpPort{
    {.key = QStringLiteral("unblocker-warp-port"), .defaultValue = 0, .validator = isPortNumber},
    QStringLiteral("unblocker.warp.clean-port")};
// The noise ranges are read with rangeOrEmptyFromStored, where the TLS ranges use rangeFromStored,
// but written with the same rangeToStored. Do not merge the readers without checking how each
// treats stored text that holds no range.
const OptionEntry<OptionalRange, QString> ConfigOptions::unblockerWarpNoise{
    {.key = QStringLiteral("unblocker-warp-noise"),
     .defaultValue = OptionalRange{1, 3},
     .mapFrom = rangeOrEmptyFromStored,
     .mapTo = rangeToStored},
    QStringLiteral("unblocker.warp.noise")};
// Same default as the TLS fragment size, {10, 30}, but an independent entry with its own key.
const OptionEntry<OptionalRange, QString> ConfigOptions::unblockerWarpNoiseSize{
    {.key = QStringLiteral("unblocker-warp-noise-size"),
     .defaultValue = OptionalRange{10, 30},
     .mapFrom = rangeOrEmptyFromStored,
     .mapTo = rangeToStored},
    QStringLiteral("unblocker.warp.noise-size")};
const OptionEntry<QString> ConfigOptions::unblockerWarpNoiseMode{
    {.key = QStringLiteral("unblocker-warp-noise-mode"), .defaultValue = QStringLiteral("m4")},
    QStringLiteral("unblocker.warp.noise-mode")};
// In assemble() the delay comes before the noise mode, the reverse of the order here, because the
// record's fields set the order there.
const OptionEntry<OptionalRange, QString> ConfigOptions::unblockerWarpNoiseDelay{
    {.key = QStringLiteral("unblocker-warp-noise-delay"),
     .defaultValue = OptionalRange{10, 30},
     .mapFrom = rangeOrEmptyFromStored,
     .mapTo = rangeToStored},
    QStringLiteral("unblocker.warp.noise-delay")};
const OptionEntry<PsiphonRegion, QString> ConfigOptions::unblockerPsiphonRegion{
    enumPreference(QStringLiteral("unblocker-psiphon-region"), PsiphonRegion::auto_),
    QStringLiteral("unblocker.psiphon.region")};
const OptionEntry<QString> ConfigOptions::unblockerPsiphonConduitPairingId{
    {.key = QStringLiteral("unblocker-psiphon-conduit-pairing-id")},
    QStringLiteral("unblocker.psiphon.conduit-pairing-id")};
// Like extraSecurityProfileId, std::nullopt stands for no profile and needs the conversion pair to
// be stored as text.
const OptionEntry<std::optional<QString>, QString> ConfigOptions::unblockerProfileId{
    {.key = QStringLiteral("unblocker-profile-id"),
     .defaultValue = std::nullopt,
     .mapFrom = optionalTextFromStored,
     .mapTo = optionalTextToStored},
    QStringLiteral("unblocker.profile.id")};

// assemble is passed and not called here, so defining the provider reads no option while the
// static objects are still being constructed.
const Provider<SingboxConfigOption> ConfigOptions::singboxConfigOptions(QStringLiteral("singboxConfigOptions"),
                                                                        assemble);

// Takes each value through ref.watch, apart from executeConfigAsIs, which is fixed to false. A new
// option needs both an entry above and a line here, or it never reaches the record.
SingboxConfigOption ConfigOptions::assemble(Ref& ref) {
    // Kept in a local because two flags derive from it: tun gives enableTun alone, systemProxy
    // gives setSystemProxy alone, and any other mode leaves both false. The two can therefore not
    // be true together.
    const ServiceMode mode = ref.watch(serviceMode);
    // Held by reference to spare a copy of the list. The rules are used further down, where
    // routeRuleOf() joins them into one route rule and RouteRuleCodec turns that into the JSON map
    // of the routeRule field.
    const std::vector<config::Rule>& rules = ref.watch(rulesNotifierProvider);
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new field goes at its declared place and not simply at the end. The same holds for the
    // nested TLS, extra-security and unblocker groups. The per-app mode is the one value taken
    // from Preferences and not from an entry above; it passes through perAppModeForCore() first.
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

// The list is kept by the code that declares the entries, so there is no second list here to
// maintain.
const QList<OptionPreference>& ConfigOptions::preferences() {
    return declaredOptionPreferences();
}

// Returns paths such as lan-sharing-password, not stored keys, despite the name; the two can
// differ, as they do for that entry.
const QStringList& ConfigOptions::privatePreferencesKeys() {
    // Worked out once, on the first call, and kept. An option declared after that call would be
    // missing, so do not call this while the static entries are still being constructed.
    static const QStringList paths = [] {
        QStringList secret;
        for (const OptionPreference& preference : preferences()) {
            // The secret mark sits on the preference behind the entry, while the path belongs to
            // the entry itself, so both are asked.
            if (preference.provider().isSecret())
                secret << preference.path();
        }
        return secret;
    }();
    return paths;
}

} // namespace zelno

// These stand outside the namespace and so spell their types in full. The first group pairs each
// value type with its stored type as in the entries above, such as Region with QString and
// microseconds with qint64. Entries whose value and stored types are the same bool, qint64 or
// QString have no line here. When an entry brings in a new pair of types, compare it with this
// list.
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
