#pragma once

#include "core/preferences/preferences_notifier.h"
#include "core/utils/optional_range.h"
#include "core/utils/region.h"
#include "features/settings/data/option_entry.h"
#include "features/settings/data/option_preference.h"
#include "features/settings/data/option_stored_forms.h"
#include "singbox/model/service_mode.h"
#include "singbox/model/singbox_config_option.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace zelno {

// The catalogue's own kinds of preference, generated in config_options.cpp.
ZELNO_PREFERENCE_INSTANCES(extern, zelno::Region, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::BalancerStrategy, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::ServiceMode, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::LogLevel, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::IPv6Mode, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::DomainStrategy, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::TunImplementation, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::OptionalRange, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::ChainStatus, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::ChainMode, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::PsiphonRegion, QString)
ZELNO_PREFERENCE_INSTANCES(extern, std::optional<QString>, QString)
ZELNO_PREFERENCE_INSTANCES(extern, std::chrono::microseconds, qint64)
ZELNO_STATE_INSTANCES(extern, zelno::Region)
ZELNO_STATE_INSTANCES(extern, zelno::BalancerStrategy)
ZELNO_STATE_INSTANCES(extern, zelno::ServiceMode)
ZELNO_STATE_INSTANCES(extern, zelno::LogLevel)
ZELNO_STATE_INSTANCES(extern, zelno::IPv6Mode)
ZELNO_STATE_INSTANCES(extern, zelno::DomainStrategy)
ZELNO_STATE_INSTANCES(extern, zelno::TunImplementation)
ZELNO_STATE_INSTANCES(extern, zelno::OptionalRange)
ZELNO_STATE_INSTANCES(extern, zelno::ChainStatus)
ZELNO_STATE_INSTANCES(extern, zelno::ChainMode)
ZELNO_STATE_INSTANCES(extern, zelno::PsiphonRegion)
ZELNO_STATE_INSTANCES(extern, std::chrono::microseconds)
ZELNO_STATE_INSTANCES(extern, zelno::SingboxConfigOption)
ZELNO_PROVIDER_INSTANCES(extern, zelno::SingboxConfigOption)

// The option catalogue: every preference that feeds the core's options, each declared once with the path under which
// the options file carries it (if it does), and the record assembled from them. A new option is one declaration here
// (and, when the core's record carries it, its member in that record and its line in `assemble`).
class ConfigOptions final {
public:
    ConfigOptions() = delete;

    // Offered choices, in the order pickers list them.
    static const QList<QString>& remoteDnsAddresses();
    static const QList<QString>& directDnsAddresses();
    static const QList<QString>& connectionTestUrls();
    // The direct resolver suited to `region`, the default of `directDnsAddress`.
    static QString directDnsAddressFor(Region region);

    static inline const OptionEntry<Region, QString> region{{.key = QStringLiteral("region"),
                                                             .defaultValue = Region::other,
                                                             .mapFrom = regionFromStored,
                                                             .mapTo = regionToStored},
                                                            QStringLiteral("region")};
    static inline const OptionEntry<BalancerStrategy, QString> balancerStrategy{
        enumPreference(QStringLiteral("balancer-strategy"), BalancerStrategy::roundRobin),
        QStringLiteral("balancer-strategy")};
    static inline const OptionEntry<bool> useXrayCoreWhenPossible{
        {.key = QStringLiteral("use-xray-core-when-possible"), .defaultValue = false},
        QStringLiteral("use-xray-core-when-possible")};
    static inline const OptionEntry<ServiceMode, QString> serviceMode{
        enumPreference(QStringLiteral("service-mode"), ServiceMode::systemProxy), QStringLiteral("service-mode")};
    static inline const OptionEntry<LogLevel, QString> logLevel{
        enumPreference(QStringLiteral("log-level"), LogLevel::warn), QStringLiteral("log-level")};
    static inline const OptionEntry<bool> resolveDestination{
        {.key = QStringLiteral("resolve-destination"), .defaultValue = false}, QStringLiteral("resolve-destination")};
    static inline const OptionEntry<IPv6Mode, QString> ipv6Mode{
        enumPreference(QStringLiteral("ipv6-mode"), IPv6Mode::disable), QStringLiteral("ipv6-mode")};
    static inline const OptionEntry<QString> remoteDnsAddress{{.key = QStringLiteral("remote-dns-address"),
                                                               .defaultValue = remoteDnsAddresses().at(1),
                                                               .validator = isNotBlank,
                                                               .possibleValues = remoteDnsAddresses()},
                                                              QStringLiteral("remote-dns-address")};
    static inline const OptionEntry<DomainStrategy, QString> remoteDnsDomainStrategy{
        enumPreference(QStringLiteral("remote-dns-domain-strategy"), DomainStrategy::auto_),
        QStringLiteral("remote-dns-domain-strategy")};
    // The default follows the region at the time the entry is built (first use or reset).
    static inline const OptionEntry<QString> directDnsAddress{
        {.key = QStringLiteral("direct-dns-address"),
         .defaultValue = directDnsAddresses().at(2),
         .defaultValueFunction = [](Ref& ref) -> std::optional<QString> {
             return directDnsAddressFor(ref.read(region));
         },
         .validator = isNotBlank,
         .possibleValues = directDnsAddresses()},
        QStringLiteral("direct-dns-address")};
    static inline const OptionEntry<DomainStrategy, QString> directDnsDomainStrategy{
        enumPreference(QStringLiteral("direct-dns-domain-strategy"), DomainStrategy::auto_),
        QStringLiteral("direct-dns-domain-strategy")};
    static inline const OptionEntry<qint64> mixedPort{
        {.key = QStringLiteral("mixed-port"), .defaultValue = 12334, .validator = isPortNumber},
        QStringLiteral("mixed-port")};
    static inline const OptionEntry<qint64> tproxyPort{
        {.key = QStringLiteral("tproxy-port"), .defaultValue = 12335, .validator = isPortNumber},
        QStringLiteral("tproxy-port")};
    static inline const OptionEntry<qint64> directPort{
        {.key = QStringLiteral("direct-port"), .defaultValue = 12337, .validator = isPortNumber},
        QStringLiteral("direct-port")};
    static inline const OptionEntry<qint64> redirectPort{
        {.key = QStringLiteral("redirect-port"), .defaultValue = 12336, .validator = isPortNumber},
        QStringLiteral("redirect-port")};
    static inline const OptionEntry<bool> enableMixedPort{
        {.key = QStringLiteral("enable-mixed-port"), .defaultValue = true}, QStringLiteral("enable-mixed-port")};
    static inline const OptionEntry<bool> enableTproxyPort{
        {.key = QStringLiteral("enable-tproxy-port"), .defaultValue = true}, QStringLiteral("enable-tproxy-port")};
    static inline const OptionEntry<bool> enableDirectPort{
        {.key = QStringLiteral("enable-direct-port"), .defaultValue = true}, QStringLiteral("enable-direct-port")};
    static inline const OptionEntry<bool> enableRedirectPort{
        {.key = QStringLiteral("enable-redirect-port"), .defaultValue = true}, QStringLiteral("enable-redirect-port")};
    static inline const OptionEntry<TunImplementation, QString> tunImplementation{
        enumPreference(QStringLiteral("tun-implementation"), TunImplementation::gvisor),
        QStringLiteral("tun-implementation")};
    static inline const OptionEntry<qint64> mtu{{.key = QStringLiteral("mtu"), .defaultValue = 9000},
                                                QStringLiteral("mtu")};
    static inline const OptionEntry<bool> strictRoute{{.key = QStringLiteral("strict-route"), .defaultValue = true},
                                                      QStringLiteral("strict-route")};
    static inline const OptionEntry<QString> connectionTestUrl{{.key = QStringLiteral("connection-test-url"),
                                                                .defaultValue = connectionTestUrls().at(7),
                                                                .validator = isTestUrl,
                                                                .possibleValues = connectionTestUrls()},
                                                               QStringLiteral("connection-test-url")};
    static inline const OptionEntry<std::chrono::microseconds, qint64> urlTestInterval{
        {.key = QStringLiteral("url-test-interval"),
         .defaultValue = std::chrono::seconds(600),
         .mapFrom = secondsFromStored,
         .mapTo = secondsToStored},
        QStringLiteral("url-test-interval")};
    static inline const OptionEntry<bool> enableClashApi{
        {.key = QStringLiteral("enable-clash-api"), .defaultValue = true}};
    static inline const OptionEntry<qint64> clashApiPort{
        {.key = QStringLiteral("clash-api-port"), .defaultValue = 16756, .validator = isPortNumber},
        QStringLiteral("clash-api-port")};
    static inline const OptionEntry<bool> allowConnectionFromLan{
        {.key = QStringLiteral("allow-connection-from-lan"), .defaultValue = false},
        QStringLiteral("allow-connection-from-lan")};
    static inline const OptionEntry<QString> lanSharingPassword{
        {.key = QStringLiteral("lan_sharing_password"), .secret = true}, QStringLiteral("lan-sharing-password")};
    static inline const OptionEntry<bool> enableFakeDns{
        {.key = QStringLiteral("enable-fake-dns"), .defaultValue = false}};
    static inline const OptionEntry<bool> independentDnsCache{
        {.key = QStringLiteral("independent-dns-cache"), .defaultValue = true}};
    static inline const OptionEntry<bool> enableTlsFragment{
        {.key = QStringLiteral("enable-tls-fragment"), .defaultValue = false},
        QStringLiteral("tls-tricks.enable-fragment")};
    // Stored and offered, but the record has no member for it.
    static inline const OptionEntry<QString> fragmentPackets{
        {.key = QStringLiteral("fragment-packets"),
         .defaultValue = QStringLiteral("tlshello"),
         .possibleValues = QList<QString>{QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"),
                                          QStringLiteral("1-3"), QStringLiteral("1-4"), QStringLiteral("1-5")}},
        QStringLiteral("tls-tricks.fragment-packets")};
    static inline const OptionEntry<OptionalRange, QString> tlsFragmentSize{{.key = QStringLiteral("tls-fragment-size"),
                                                                             .defaultValue = OptionalRange{10, 30},
                                                                             .mapFrom = rangeFromStored,
                                                                             .mapTo = rangeToStored},
                                                                            QStringLiteral("tls-tricks.fragment-size")};
    static inline const OptionEntry<OptionalRange, QString> tlsFragmentSleep{
        {.key = QStringLiteral("tls-fragment-sleep"),
         .defaultValue = OptionalRange{2, 8},
         .mapFrom = rangeFromStored,
         .mapTo = rangeToStored},
        QStringLiteral("tls-tricks.fragment-sleep")};
    static inline const OptionEntry<bool> enableTlsMixedSniCase{
        {.key = QStringLiteral("enable-tls-mixed-sni-case"), .defaultValue = false},
        QStringLiteral("tls-tricks.mixed-sni-case")};
    static inline const OptionEntry<bool> enableTlsPadding{
        {.key = QStringLiteral("enable-tls-padding"), .defaultValue = false},
        QStringLiteral("tls-tricks.enable-padding")};
    static inline const OptionEntry<OptionalRange, QString> tlsPaddingSize{{.key = QStringLiteral("tls-padding-size"),
                                                                            .defaultValue = OptionalRange{1, 1500},
                                                                            .mapFrom = rangeFromStored,
                                                                            .mapTo = rangeToStored},
                                                                           QStringLiteral("tls-tricks.padding-size")};
    static inline const OptionEntry<ChainStatus, QString> chainStatus{
        enumPreference(QStringLiteral("chain-status"), ChainStatus::off)};
    static inline const OptionEntry<ChainMode, QString> extraSecurityMode{
        enumPreference(QStringLiteral("extra-security-mode"), ChainMode::warp)};
    static inline const OptionEntry<QString> extraSecurityWarpLicenseKey{
        {.key = QStringLiteral("extra-security-warp-license-key"), .secret = true},
        QStringLiteral("extra-security.warp.license-key")};
    static inline const OptionEntry<PsiphonRegion, QString> extraSecurityPsiphonRegion{
        enumPreference(QStringLiteral("extra-security-psiphon-region"), PsiphonRegion::auto_),
        QStringLiteral("extra-security.psiphon.region")};
    static inline const OptionEntry<QString> extraSecurityPsiphonConduitPairingId{
        {.key = QStringLiteral("extra-security-psiphon-conduit-pairing-id")},
        QStringLiteral("extra-security.psiphon.conduit-pairing-id")};
    // Null until a profile is chosen; only a reset brings null back.
    static inline const OptionEntry<std::optional<QString>, QString> extraSecurityProfileId{
        {.key = QStringLiteral("extra-security-profile-id"),
         .defaultValue = std::nullopt,
         .mapFrom = optionalTextFromStored,
         .mapTo = optionalTextToStored},
        QStringLiteral("extra-security.profile.id")};
    static inline const OptionEntry<ChainMode, QString> unblockerMode{
        enumPreference(QStringLiteral("unblocker-mode"), ChainMode::psiphon)};
    static inline const OptionEntry<QString> unblockerWarpLicenseKey{
        {.key = QStringLiteral("unblocker-warp-license-key"), .secret = true},
        QStringLiteral("unblocker.warp.license-key")};
    static inline const OptionEntry<QString> unblockerWarpCleanIp{
        {.key = QStringLiteral("unblocker-warp-clean-ip"), .defaultValue = QStringLiteral("auto")},
        QStringLiteral("unblocker.warp.clean-ip")};
    // 0 (no fixed port) fails the port check, so it is read only as the default and comes back only by a reset.
    static inline const OptionEntry<qint64> unblockerWarpPort{
        {.key = QStringLiteral("unblocker-warp-port"), .defaultValue = 0, .validator = isPortNumber},
        QStringLiteral("unblocker.warp.clean-port")};
    static inline const OptionEntry<OptionalRange, QString> unblockerWarpNoise{
        {.key = QStringLiteral("unblocker-warp-noise"),
         .defaultValue = OptionalRange{1, 3},
         .mapFrom = rangeOrEmptyFromStored,
         .mapTo = rangeToStored},
        QStringLiteral("unblocker.warp.noise")};
    static inline const OptionEntry<OptionalRange, QString> unblockerWarpNoiseSize{
        {.key = QStringLiteral("unblocker-warp-noise-size"),
         .defaultValue = OptionalRange{10, 30},
         .mapFrom = rangeOrEmptyFromStored,
         .mapTo = rangeToStored},
        QStringLiteral("unblocker.warp.noise-size")};
    static inline const OptionEntry<QString> unblockerWarpNoiseMode{
        {.key = QStringLiteral("unblocker-warp-noise-mode"), .defaultValue = QStringLiteral("m4")},
        QStringLiteral("unblocker.warp.noise-mode")};
    static inline const OptionEntry<OptionalRange, QString> unblockerWarpNoiseDelay{
        {.key = QStringLiteral("unblocker-warp-noise-delay"),
         .defaultValue = OptionalRange{10, 30},
         .mapFrom = rangeOrEmptyFromStored,
         .mapTo = rangeToStored},
        QStringLiteral("unblocker.warp.noise-delay")};
    static inline const OptionEntry<PsiphonRegion, QString> unblockerPsiphonRegion{
        enumPreference(QStringLiteral("unblocker-psiphon-region"), PsiphonRegion::auto_),
        QStringLiteral("unblocker.psiphon.region")};
    static inline const OptionEntry<QString> unblockerPsiphonConduitPairingId{
        {.key = QStringLiteral("unblocker-psiphon-conduit-pairing-id")},
        QStringLiteral("unblocker.psiphon.conduit-pairing-id")};
    static inline const OptionEntry<std::optional<QString>, QString> unblockerProfileId{
        {.key = QStringLiteral("unblocker-profile-id"),
         .defaultValue = std::nullopt,
         .mapFrom = optionalTextFromStored,
         .mapTo = optionalTextToStored},
        QStringLiteral("unblocker.profile.id")};

    // The record sent to the core, rebuilt whenever an entry or the routing rules change.
    static SingboxConfigOption assemble(Ref& ref);
    static inline const auto singboxConfigOptions =
        Provider<SingboxConfigOption>(QStringLiteral("singboxConfigOptions"), assemble);

    // The entries declared with a path, which export, import and reset work on, in the order declared above.
    static const QList<OptionPreference>& preferences();
    // The paths of the secret ones, which an anonymous export leaves out.
    static const QStringList& privatePreferencesKeys();
};

} // namespace zelno
