#pragma once

#include "core/preferences/preferences_notifier.h"
#include "core/utils/optional_range.h"
#include "core/utils/region.h"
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

// Every preference that feeds the core's options, the record assembled from them, and the paths under which the
// options file carries them.
class ConfigOptions final {
public:
    ConfigOptions() = delete;

    // Offered choices, in the order pickers list them.
    static const QList<QString>& remoteDnsAddresses();
    static const QList<QString>& directDnsAddresses();
    static const QList<QString>& connectionTestUrls();
    // The direct resolver suited to `region`, the default of `directDnsAddress`.
    static QString directDnsAddressFor(Region region);

    static inline const auto region = PreferencesNotifier<Region, QString>::create({
        .key = QStringLiteral("region"),
        .defaultValue = Region::other,
        .mapFrom = regionFromStored,
        .mapTo = regionToStored,
    });
    static inline const auto balancerStrategy = PreferencesNotifier<BalancerStrategy, QString>::create({
        .key = QStringLiteral("balancer-strategy"),
        .defaultValue = BalancerStrategy::roundRobin,
        .mapFrom = enumFromStored<BalancerStrategy>,
        .mapTo = enumToStored<BalancerStrategy>,
    });
    static inline const auto useXrayCoreWhenPossible = PreferencesNotifier<bool>::create(
        {.key = QStringLiteral("use-xray-core-when-possible"), .defaultValue = false});
    static inline const auto serviceMode = PreferencesNotifier<ServiceMode, QString>::create({
        .key = QStringLiteral("service-mode"),
        .defaultValue = ServiceMode::systemProxy,
        .mapFrom = enumFromStored<ServiceMode>,
        .mapTo = enumToStored<ServiceMode>,
    });
    static inline const auto logLevel = PreferencesNotifier<LogLevel, QString>::create({
        .key = QStringLiteral("log-level"),
        .defaultValue = LogLevel::warn,
        .mapFrom = enumFromStored<LogLevel>,
        .mapTo = enumToStored<LogLevel>,
    });
    static inline const auto resolveDestination =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("resolve-destination"), .defaultValue = false});
    static inline const auto ipv6Mode = PreferencesNotifier<IPv6Mode, QString>::create({
        .key = QStringLiteral("ipv6-mode"),
        .defaultValue = IPv6Mode::disable,
        .mapFrom = enumFromStored<IPv6Mode>,
        .mapTo = enumToStored<IPv6Mode>,
    });
    static inline const auto remoteDnsAddress = PreferencesNotifier<QString>::create({
        .key = QStringLiteral("remote-dns-address"),
        .defaultValue = remoteDnsAddresses().at(1),
        .validator = isNotBlank,
        .possibleValues = remoteDnsAddresses(),
    });
    static inline const auto remoteDnsDomainStrategy = PreferencesNotifier<DomainStrategy, QString>::create({
        .key = QStringLiteral("remote-dns-domain-strategy"),
        .defaultValue = DomainStrategy::auto_,
        .mapFrom = enumFromStored<DomainStrategy>,
        .mapTo = enumToStored<DomainStrategy>,
    });
    // The default follows the region at the time the entry is built (first use or reset).
    static inline const auto directDnsAddress = PreferencesNotifier<QString>::create({
        .key = QStringLiteral("direct-dns-address"),
        .defaultValue = directDnsAddresses().at(2),
        .defaultValueFunction = [](Ref& ref) -> std::optional<QString> {
            return directDnsAddressFor(ref.read(region));
        },
        .validator = isNotBlank,
        .possibleValues = directDnsAddresses(),
    });
    static inline const auto directDnsDomainStrategy = PreferencesNotifier<DomainStrategy, QString>::create({
        .key = QStringLiteral("direct-dns-domain-strategy"),
        .defaultValue = DomainStrategy::auto_,
        .mapFrom = enumFromStored<DomainStrategy>,
        .mapTo = enumToStored<DomainStrategy>,
    });
    static inline const auto mixedPort = PreferencesNotifier<qint64>::create(
        {.key = QStringLiteral("mixed-port"), .defaultValue = 12334, .validator = isPortNumber});
    static inline const auto tproxyPort = PreferencesNotifier<qint64>::create(
        {.key = QStringLiteral("tproxy-port"), .defaultValue = 12335, .validator = isPortNumber});
    static inline const auto directPort = PreferencesNotifier<qint64>::create(
        {.key = QStringLiteral("direct-port"), .defaultValue = 12337, .validator = isPortNumber});
    static inline const auto redirectPort = PreferencesNotifier<qint64>::create(
        {.key = QStringLiteral("redirect-port"), .defaultValue = 12336, .validator = isPortNumber});
    static inline const auto enableMixedPort =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-mixed-port"), .defaultValue = true});
    static inline const auto enableTproxyPort =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-tproxy-port"), .defaultValue = true});
    static inline const auto enableDirectPort =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-direct-port"), .defaultValue = true});
    static inline const auto enableRedirectPort =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-redirect-port"), .defaultValue = true});
    static inline const auto tunImplementation = PreferencesNotifier<TunImplementation, QString>::create({
        .key = QStringLiteral("tun-implementation"),
        .defaultValue = TunImplementation::gvisor,
        .mapFrom = enumFromStored<TunImplementation>,
        .mapTo = enumToStored<TunImplementation>,
    });
    static inline const auto mtu =
        PreferencesNotifier<qint64>::create({.key = QStringLiteral("mtu"), .defaultValue = 9000});
    static inline const auto strictRoute =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("strict-route"), .defaultValue = true});
    static inline const auto connectionTestUrl = PreferencesNotifier<QString>::create({
        .key = QStringLiteral("connection-test-url"),
        .defaultValue = connectionTestUrls().at(7),
        .validator = isTestUrl,
        .possibleValues = connectionTestUrls(),
    });
    static inline const auto urlTestInterval = PreferencesNotifier<std::chrono::microseconds, qint64>::create({
        .key = QStringLiteral("url-test-interval"),
        .defaultValue = std::chrono::seconds(600),
        .mapFrom = secondsFromStored,
        .mapTo = secondsToStored,
    });
    static inline const auto enableClashApi =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-clash-api"), .defaultValue = true});
    static inline const auto clashApiPort = PreferencesNotifier<qint64>::create(
        {.key = QStringLiteral("clash-api-port"), .defaultValue = 16756, .validator = isPortNumber});
    static inline const auto allowConnectionFromLan =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("allow-connection-from-lan"), .defaultValue = false});
    static inline const auto lanSharingPassword =
        PreferencesNotifier<QString>::create({.key = QStringLiteral("lan_sharing_password"), .secret = true});
    static inline const auto enableFakeDns =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-fake-dns"), .defaultValue = false});
    static inline const auto independentDnsCache =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("independent-dns-cache"), .defaultValue = true});
    static inline const auto enableTlsFragment =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-tls-fragment"), .defaultValue = false});
    // Stored and offered, but the record has no member for it.
    static inline const auto fragmentPackets = PreferencesNotifier<QString>::create({
        .key = QStringLiteral("fragment-packets"),
        .defaultValue = QStringLiteral("tlshello"),
        .possibleValues = QList<QString>{QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"),
                                         QStringLiteral("1-3"), QStringLiteral("1-4"), QStringLiteral("1-5")},
    });
    static inline const auto tlsFragmentSize = PreferencesNotifier<OptionalRange, QString>::create({
        .key = QStringLiteral("tls-fragment-size"),
        .defaultValue = OptionalRange{10, 30},
        .mapFrom = rangeFromStored,
        .mapTo = rangeToStored,
    });
    static inline const auto tlsFragmentSleep = PreferencesNotifier<OptionalRange, QString>::create({
        .key = QStringLiteral("tls-fragment-sleep"),
        .defaultValue = OptionalRange{2, 8},
        .mapFrom = rangeFromStored,
        .mapTo = rangeToStored,
    });
    static inline const auto enableTlsMixedSniCase =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-tls-mixed-sni-case"), .defaultValue = false});
    static inline const auto enableTlsPadding =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("enable-tls-padding"), .defaultValue = false});
    static inline const auto tlsPaddingSize = PreferencesNotifier<OptionalRange, QString>::create({
        .key = QStringLiteral("tls-padding-size"),
        .defaultValue = OptionalRange{1, 1500},
        .mapFrom = rangeFromStored,
        .mapTo = rangeToStored,
    });
    static inline const auto chainStatus = PreferencesNotifier<ChainStatus, QString>::create({
        .key = QStringLiteral("chain-status"),
        .defaultValue = ChainStatus::off,
        .mapFrom = enumFromStored<ChainStatus>,
        .mapTo = enumToStored<ChainStatus>,
    });
    static inline const auto extraSecurityMode = PreferencesNotifier<ChainMode, QString>::create({
        .key = QStringLiteral("extra-security-mode"),
        .defaultValue = ChainMode::warp,
        .mapFrom = enumFromStored<ChainMode>,
        .mapTo = enumToStored<ChainMode>,
    });
    static inline const auto extraSecurityWarpLicenseKey = PreferencesNotifier<QString>::create(
        {.key = QStringLiteral("extra-security-warp-license-key"), .secret = true});
    static inline const auto extraSecurityPsiphonRegion = PreferencesNotifier<PsiphonRegion, QString>::create({
        .key = QStringLiteral("extra-security-psiphon-region"),
        .defaultValue = PsiphonRegion::auto_,
        .mapFrom = enumFromStored<PsiphonRegion>,
        .mapTo = enumToStored<PsiphonRegion>,
    });
    static inline const auto extraSecurityPsiphonConduitPairingId =
        PreferencesNotifier<QString>::create({.key = QStringLiteral("extra-security-psiphon-conduit-pairing-id")});
    // Null until a profile is chosen; only a reset brings null back.
    static inline const auto extraSecurityProfileId = PreferencesNotifier<std::optional<QString>, QString>::create({
        .key = QStringLiteral("extra-security-profile-id"),
        .defaultValue = std::nullopt,
        .mapFrom = optionalTextFromStored,
        .mapTo = optionalTextToStored,
    });
    static inline const auto unblockerMode = PreferencesNotifier<ChainMode, QString>::create({
        .key = QStringLiteral("unblocker-mode"),
        .defaultValue = ChainMode::psiphon,
        .mapFrom = enumFromStored<ChainMode>,
        .mapTo = enumToStored<ChainMode>,
    });
    static inline const auto unblockerWarpLicenseKey =
        PreferencesNotifier<QString>::create({.key = QStringLiteral("unblocker-warp-license-key"), .secret = true});
    static inline const auto unblockerWarpCleanIp = PreferencesNotifier<QString>::create(
        {.key = QStringLiteral("unblocker-warp-clean-ip"), .defaultValue = QStringLiteral("auto")});
    // 0 (no fixed port) fails the port check, so it is read only as the default and comes back only by a reset.
    static inline const auto unblockerWarpPort = PreferencesNotifier<qint64>::create(
        {.key = QStringLiteral("unblocker-warp-port"), .defaultValue = 0, .validator = isPortNumber});
    static inline const auto unblockerWarpNoise = PreferencesNotifier<OptionalRange, QString>::create({
        .key = QStringLiteral("unblocker-warp-noise"),
        .defaultValue = OptionalRange{1, 3},
        .mapFrom = rangeOrEmptyFromStored,
        .mapTo = rangeToStored,
    });
    static inline const auto unblockerWarpNoiseMode = PreferencesNotifier<QString>::create(
        {.key = QStringLiteral("unblocker-warp-noise-mode"), .defaultValue = QStringLiteral("m4")});
    static inline const auto unblockerWarpNoiseSize = PreferencesNotifier<OptionalRange, QString>::create({
        .key = QStringLiteral("unblocker-warp-noise-size"),
        .defaultValue = OptionalRange{10, 30},
        .mapFrom = rangeOrEmptyFromStored,
        .mapTo = rangeToStored,
    });
    static inline const auto unblockerWarpNoiseDelay = PreferencesNotifier<OptionalRange, QString>::create({
        .key = QStringLiteral("unblocker-warp-noise-delay"),
        .defaultValue = OptionalRange{10, 30},
        .mapFrom = rangeOrEmptyFromStored,
        .mapTo = rangeToStored,
    });
    static inline const auto unblockerPsiphonRegion = PreferencesNotifier<PsiphonRegion, QString>::create({
        .key = QStringLiteral("unblocker-psiphon-region"),
        .defaultValue = PsiphonRegion::auto_,
        .mapFrom = enumFromStored<PsiphonRegion>,
        .mapTo = enumToStored<PsiphonRegion>,
    });
    static inline const auto unblockerPsiphonConduitPairingId =
        PreferencesNotifier<QString>::create({.key = QStringLiteral("unblocker-psiphon-conduit-pairing-id")});
    static inline const auto unblockerProfileId = PreferencesNotifier<std::optional<QString>, QString>::create({
        .key = QStringLiteral("unblocker-profile-id"),
        .defaultValue = std::nullopt,
        .mapFrom = optionalTextFromStored,
        .mapTo = optionalTextToStored,
    });

    // The record sent to the core, rebuilt whenever an entry or the routing rules change.
    static SingboxConfigOption assemble(Ref& ref);
    static inline const auto singboxConfigOptions =
        Provider<SingboxConfigOption>(QStringLiteral("singboxConfigOptions"), assemble);

    static inline const auto hasExperimentalFeatures =
        Provider<bool>(QStringLiteral("hasExperimentalFeatures"), [](Ref&) { return false; }).autoDispose();

    // The 48 entries that export, import and reset work on, in order, each under its path in the options file.
    static const QList<OptionPreference>& preferences();
    // The paths an anonymous export leaves out.
    static const QStringList& privatePreferencesKeys();
};

} // namespace zelno
