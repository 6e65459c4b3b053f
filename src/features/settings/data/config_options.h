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
// and its definition in config_options.cpp, in the same place of the order (and, when the core's record carries it,
// its member in that record and its line in `assemble`). Defined in one file, the entries are built once at start
// instead of being checked by the start-up code of every file that includes this.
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
    // The default follows the region at the time the entry is built (first use or reset).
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
    // Stored and offered, but the record has no member for it.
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
    // Null until a profile is chosen; only a reset brings null back.
    static const OptionEntry<std::optional<QString>, QString> extraSecurityProfileId;
    static const OptionEntry<ChainMode, QString> unblockerMode;
    static const OptionEntry<QString> unblockerWarpLicenseKey;
    static const OptionEntry<QString> unblockerWarpCleanIp;
    // 0 (no fixed port) fails the port check, so it is read only as the default and comes back only by a reset.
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
    static const Provider<SingboxConfigOption> singboxConfigOptions;

    // The entries declared with a path, which export, import and reset work on, in the order declared above.
    static const QList<OptionPreference>& preferences();
    // The paths of the secret ones, which an anonymous export leaves out.
    static const QStringList& privatePreferencesKeys();
};

} // namespace zelno
