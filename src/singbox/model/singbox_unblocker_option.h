/*
 * Value types for the unblocker settings: one outer record with a mode and a nested record for
 * each kind of settings. Each type has the same set of operations, namely JSON in both directions,
 * defaulted equality, a text form and a hash, which lets the outer type build its own from the
 * nested ones. The records hold data only and do not check one field against another.
 */
#pragma once

#include "core/utils/optional_range.h"
#include "singbox/model/chain_mode.h"
#include "singbox/model/psiphon_region.h"

#include <QString>
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelno {

struct SingboxUnblockerWarpOption {
    QString licenseKey; // secret
    QString cleanIp;
    qint64 cleanPort;
    // The three ranges cross JSON as text, through OptionalRangeJsonConverter, not as number
    // pairs.
    OptionalRange noise;
    OptionalRange noiseSize;
    OptionalRange noiseDelay;
    QString noiseMode;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxUnblockerWarpOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxUnblockerWarpOption&) const = default;
};

struct SingboxUnblockerPsiphonOption {
    PsiphonRegion region;
    QString conduitPairingId;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxUnblockerPsiphonOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxUnblockerPsiphonOption&) const = default;
};

struct SingboxUnblockerProfileOption {
    // The profile to chain through; null when none is chosen.
    std::optional<QString> id;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxUnblockerProfileOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxUnblockerProfileOption&) const = default;
};

// The unblocker chain level: an outside service that gets past blocking before the profile's outbound.
struct SingboxUnblockerOption {
    // The mode does not decide which records below exist: all three are always stored, written and
    // compared, so changing the mode leaves the other settings intact.
    ChainMode mode;
    SingboxUnblockerWarpOption warp;
    SingboxUnblockerPsiphonOption psiphon;
    SingboxUnblockerProfileOption profile;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxUnblockerOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxUnblockerOption&) const = default;
};

QString textOf(const SingboxUnblockerWarpOption& option);
QString textOf(const SingboxUnblockerPsiphonOption& option);
QString textOf(const SingboxUnblockerProfileOption& option);
QString textOf(const SingboxUnblockerOption& option);
// The default seed lets these be called with the option alone; QHash passes its own seed.
std::size_t qHash(const SingboxUnblockerWarpOption& option, std::size_t seed = 0);
std::size_t qHash(const SingboxUnblockerPsiphonOption& option, std::size_t seed = 0);
std::size_t qHash(const SingboxUnblockerProfileOption& option, std::size_t seed = 0);
std::size_t qHash(const SingboxUnblockerOption& option, std::size_t seed = 0);

} // namespace zelno
