#pragma once

#include "state/providers.h"

#include <QString>
#include <expected>
#include <memory>

namespace zelno {

// What the system says about where the user is: the inputs of RegionDetector::detect.
struct RegionSignals {
    int utcOffsetMinutes = 0;
    QString timeZoneName;
    QString localeName;
};

// Reads the region signals; fails when the system has no usable time zone.
class RegionSignalSource {
public:
    virtual ~RegionSignalSource() = default;
    virtual std::expected<RegionSignals, QString> read() const = 0;
};

// The system's time zone (its IANA id, which the city table knows) and locale.
class SystemRegionSignalSource final : public RegionSignalSource {
public:
    std::expected<RegionSignals, QString> read() const override;
};

inline const auto regionSignalSourceProvider = Provider<std::shared_ptr<RegionSignalSource>>(
    QStringLiteral("regionSignalSourceProvider"),
    [](Ref&) -> std::shared_ptr<RegionSignalSource> { return std::make_shared<SystemRegionSignalSource>(); });

} // namespace zelno
