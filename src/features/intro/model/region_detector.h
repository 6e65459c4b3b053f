#pragma once

#include <QString>

namespace zelno {

// The system locale as the region detection reads it.
struct SystemLocaleParts {
    // Lower case.
    QString language;
    // Two upper-case letters, or empty when the name has none.
    QString country;

    bool operator==(const SystemLocaleParts&) const = default;
};

// Guesses the user's country from the local time zone and the system locale, without any network. Pure: the caller
// reads the inputs from the system.
class RegionDetector final {
public:
    RegionDetector() = delete;

    // A two-letter upper-case country code, never empty; "US" when nothing points elsewhere. `utcOffsetMinutes` is
    // the local time's offset east of UTC, `zoneName` the zone's name in any case ("Asia/Tehran", "China Standard
    // Time", "msk"), `localeName` the platform's locale name ("fa_IR", "zh-Hans-CN", "pt_BR.UTF-8").
    static QString detect(int utcOffsetMinutes, const QString& zoneName, const QString& localeName);

    // Splits at "_", "-" and "."; the country is the first later part of exactly two characters.
    static SystemLocaleParts parseLocale(const QString& localeName);
};

} // namespace zelno
