/*
 * Plain value record for TLS options that converts to and from ordered JSON; a failed parse comes
 * back as a QString in place of the record.
 */
#pragma once

#include "core/utils/optional_range.h"

#include <QString>
#include <cstddef>
#include <expected>
#include <nlohmann/json.hpp>

namespace zelno {

// TLS fragmentation, SNI case mixing and padding.
struct SingboxTlsTricks {
    bool enableFragment;
    OptionalRange fragmentSize;
    OptionalRange fragmentSleep;
    bool mixedSniCase;
    bool enablePadding;
    OptionalRange paddingSize;

    nlohmann::ordered_json toJson() const;
    static std::expected<SingboxTlsTricks, QString> fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SingboxTlsTricks&) const = default;
};

QString textOf(const SingboxTlsTricks& tricks);
// Has to agree with operator==: equal records must give equal hashes.
std::size_t qHash(const SingboxTlsTricks& tricks, std::size_t seed = 0);

} // namespace zelno
