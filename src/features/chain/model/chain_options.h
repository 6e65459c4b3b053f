/*
 * Maps a chain type to the configuration option that holds its mode, profile, licence key, region
 * or pairing identifier, so that callers can be written once for both levels. Each lookup tests
 * for extraSecurity and takes anything else as the unblocker, so a third chain type would silently
 * share the unblocker's options. Only references to the entries are handed out; no option is read
 * or written here.
 */
#pragma once

#include "features/chain/model/chain_type.h"
#include "features/settings/data/config_options.h"

namespace zelno {

// The options each chain level keeps apart from the other's.
class ChainOptions final {
public:
    ChainOptions() = delete;

    static const OptionEntry<ChainMode, QString>& mode(ChainType type) {
        return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityMode : ConfigOptions::unblockerMode;
    }
    // Optional because a level may have no stored profile; ChainProfileNotifier then falls back to
    // the active one.
    static const OptionEntry<std::optional<QString>, QString>& profileId(ChainType type) {
        return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityProfileId
                                                : ConfigOptions::unblockerProfileId;
    }
    static const OptionEntry<QString>& warpLicenseKey(ChainType type) {
        return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityWarpLicenseKey
                                                : ConfigOptions::unblockerWarpLicenseKey;
    }
    static const OptionEntry<PsiphonRegion, QString>& psiphonRegion(ChainType type) {
        return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityPsiphonRegion
                                                : ConfigOptions::unblockerPsiphonRegion;
    }
    static const OptionEntry<QString>& psiphonConduitPairingId(ChainType type) {
        return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityPsiphonConduitPairingId
                                                : ConfigOptions::unblockerPsiphonConduitPairingId;
    }
};

} // namespace zelno
