/*
 * Groups the settings of the extra-security level into one record: a mode and, held by value, one
 * small struct for each kind of service. In each struct toJson and fromJson are a pair that must
 * agree on keys, and fromJson returns either the record or an error text. The structs are plain
 * aggregates, which lets fromJson fill them with designated initialisers; a constructor or a
 * changed field order would break that.
 */
#pragma once

#include "singbox/model/chain_mode.h"
#include "singbox/model/psiphon_region.h"

#include <QString>
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelno {

struct SingboxExtraSecurityWarpOption {
    QString licenseKey; // secret

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxExtraSecurityWarpOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxExtraSecurityWarpOption&) const = default;
};

struct SingboxExtraSecurityPsiphonOption {
    // Has no default value: a variable declared without braces leaves it indeterminate, so create
    // the record with braces. The same holds for the mode of the outer record.
    PsiphonRegion region;
    QString conduitPairingId;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxExtraSecurityPsiphonOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxExtraSecurityPsiphonOption&) const = default;
};

struct SingboxExtraSecurityProfileOption {
    // The profile to chain through; null when none is chosen.
    std::optional<QString> id;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxExtraSecurityProfileOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxExtraSecurityProfileOption&) const = default;
};

// The extra-security chain level: an outside service in front of the profile's own outbound.
struct SingboxExtraSecurityOption {
    ChainMode mode;
    SingboxExtraSecurityWarpOption warp;
    SingboxExtraSecurityPsiphonOption psiphon;
    SingboxExtraSecurityProfileOption profile;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxExtraSecurityOption, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxExtraSecurityOption&) const = default;
};

QString textOf(const SingboxExtraSecurityWarpOption& option);
QString textOf(const SingboxExtraSecurityPsiphonOption& option);
QString textOf(const SingboxExtraSecurityProfileOption& option);
QString textOf(const SingboxExtraSecurityOption& option);
// Equal records must give equal hashes for one seed, so a field added to a struct is compared at
// once by its defaulted operator== but hashed only when its overload includes it.
std::size_t qHash(const SingboxExtraSecurityWarpOption& option, std::size_t seed = 0);
std::size_t qHash(const SingboxExtraSecurityPsiphonOption& option, std::size_t seed = 0);
std::size_t qHash(const SingboxExtraSecurityProfileOption& option, std::size_t seed = 0);
std::size_t qHash(const SingboxExtraSecurityOption& option, std::size_t seed = 0);

} // namespace zelno
