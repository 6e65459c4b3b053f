#pragma once

#include "core/localization/translations.h"
#include "qcore.pb.h"

#include <QString>
#include <optional>
#include <vector>

namespace zelno {

// One row of the proxy details: a label and its value; the location row also carries the map link it opens.
struct OutboundInfoRow {
    QString label{};
    QString value{};
    QString link{};
    // The rows of the exit-IP block are set in from the others.
    bool exitIp = false;

    bool operator==(const OutboundInfoRow&) const = default;
};

// The rows of the proxy details dialog in their order; a row whose value is "", "0" or "0.0, 0.0" is left out, and
// for an outbound never tested (no test time) so are its test time, delay and security, which no test measured.
class OutboundInfoRows final {
public:
    OutboundInfoRows() = delete;

    // "https://maps.example/?ll=" style: the web map service's address, to which "?ll=lat,lon" is appended.
    static const QString mapService;

    // `leftOut`: why the core cannot use the outbound, shown after its type.
    static std::vector<OutboundInfoRow> rows(const qcore::OutboundInfo& outbound, const Translations& t,
                                             const std::optional<QString>& leftOut = std::nullopt);
    // B, KB, MB, GB, TB by 1024 with 0, 0, 1, 3 and 3 decimals: 1536 -> "2 KB", 1.5 GiB -> "1.500 GB".
    static QString formatBytes(qint64 bytes);
    // The shortest decimal form of a real number that reads back as the same number, with ".0" for whole numbers.
    static QString shortestDecimal(double value);
};

} // namespace zelno
