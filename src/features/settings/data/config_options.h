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

// The option catalogue: every preference that feeds the core's options, each defined once with the path under which
// the options file carries it (if it does), and the record assembled from them. A new option is one definition in
// config_options.cpp (key, default, conversions, path, secrecy) named here (and, when the core's record carries it,
// its member in that record and its line in `assemble`). The definitions live in that one file because each file
// that includes this one would otherwise carry the code that builds all of them, run at every start.
class ConfigOptions final {
public:
    ConfigOptions() = delete;

    // Offered choices, in the order pickers list them.
    static const QList<QString>& remoteDnsAddresses();
    static const QList<QString>& directDnsAddresses();
    static const QList<QString>& connectionTestUrls();
    // The direct resolver suited to `region`, the default of `directDnsAddress`.
    static QString directDnsAddressFor(Region region);

    static const OptionEntry<Region, QString> region;
    static const OptionEntry<BalancerStrategy, QString> balancerStrategy;
    static const OptionEntry<bool> useXrayCoreWhenPossible;
    static const OptionEntry<ServiceMode, QString> serviceMode;
    static const OptionEntry<LogLevel, QString> logLevel;
    static const OptionEntry<bool> resolveDestination;
    static const OptionEntry<IPv6Mode, QString> ipv6Mode;
    static const OptionEntry<QString> remoteDnsAddress;
    static const OptionEntry<DomainStrategy, QString> remoteDnsDomainStrategy;
    static const OptionEntry<QString> directDnsAddress;
    static const OptionEntry<DomainStrategy, QString> directDnsDomainStrategy;
    static const OptionEntry<qint64> mixedPort;
    static const OptionEntry<qint64> tproxyPort;
    static const OptionEntry<qint64> directPort;
    static const OptionEntry<qint64> redirectPort;
    static const OptionEntry<bool> enableMixedPort;
    static const OptionEntry<bool> enableTproxyPort;
    static const OptionEntry<bool> enableDirectPort;
    static const OptionEntry<bool> enableRedirectPort;
    static const OptionEntry<TunImplementation, QString> tunImplementation;
    static const OptionEntry<qint64> mtu;
    static const OptionEntry<bool> strictRoute;
    static const OptionEntry<QString> connectionTestUrl;
    static const OptionEntry<std::chrono::microseconds, qint64> urlTestInterval;
    static const OptionEntry<bool> enableClashApi;
    static const OptionEntry<qint64> clashApiPort;
    static const OptionEntry<bool> allowConnectionFromLan;
    static const OptionEntry<QString> lanSharingPassword;
    static const OptionEntry<bool> enableFakeDns;
    static const OptionEntry<bool> independentDnsCache;
    static const OptionEntry<bool> enableTlsFragment;
    static const OptionEntry<QString> fragmentPackets;
    static const OptionEntry<OptionalRange, QString> tlsFragmentSize;
    static const OptionEntry<OptionalRange, QString> tlsFragmentSleep;
    static const OptionEntry<bool> enableTlsMixedSniCase;
    static const OptionEntry<bool> enableTlsPadding;
    static const OptionEntry<OptionalRange, QString> tlsPaddingSize;
    static const OptionEntry<ChainStatus, QString> chainStatus;
    static const OptionEntry<ChainMode, QString> extraSecurityMode;
    static const OptionEntry<QString> extraSecurityWarpLicenseKey;
    static const OptionEntry<PsiphonRegion, QString> extraSecurityPsiphonRegion;
    static const OptionEntry<QString> extraSecurityPsiphonConduitPairingId;
    static const OptionEntry<std::optional<QString>, QString> extraSecurityProfileId;
    static const OptionEntry<ChainMode, QString> unblockerMode;
    static const OptionEntry<QString> unblockerWarpLicenseKey;
    static const OptionEntry<QString> unblockerWarpCleanIp;
    static const OptionEntry<qint64> unblockerWarpPort;
    static const OptionEntry<OptionalRange, QString> unblockerWarpNoise;
    static const OptionEntry<OptionalRange, QString> unblockerWarpNoiseSize;
    static const OptionEntry<QString> unblockerWarpNoiseMode;
    static const OptionEntry<OptionalRange, QString> unblockerWarpNoiseDelay;
    static const OptionEntry<PsiphonRegion, QString> unblockerPsiphonRegion;
    static const OptionEntry<QString> unblockerPsiphonConduitPairingId;
    static const OptionEntry<std::optional<QString>, QString> unblockerProfileId;

    // The record sent to the core, rebuilt whenever an entry or the routing rules change.
    static SingboxConfigOption assemble(Ref& ref);
    static inline const auto singboxConfigOptions =
        Provider<SingboxConfigOption>(QStringLiteral("singboxConfigOptions"), assemble);

    static inline const auto hasExperimentalFeatures =
        Provider<bool>(QStringLiteral("hasExperimentalFeatures"), [](Ref&) { return false; }).autoDispose();

    // The entries defined with a path, which export, import and reset work on, in the order of their definitions.
    static const QList<OptionPreference>& preferences();
    // The paths of the secret ones, which an anonymous export leaves out.
    static const QStringList& privatePreferencesKeys();
};

} // namespace zelno
