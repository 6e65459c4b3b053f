/*
 * Converts the extra-security option and its three parts to JSON and back, to diagnostic text and
 * to a hash. The outer record delegates to the same function of each part, so a part's keys are
 * known in one place only. All three parts are written and read whatever the mode is, which keeps
 * the settings of a service that is not selected.
 */
#include "singbox/model/singbox_extra_security_option.h"

#include "singbox/model/option_json_reader.h"
#include "singbox/model/record_text_form.h"

#include <QHashFunctions>

namespace zelno {

// Both pairs of braces count: the outer list holds one key and value, giving an object. With a
// single pair the result would be an array of two strings.
nlohmann::ordered_json SingboxExtraSecurityWarpOption::toJson() const {
    return {{"license-key", licenseKey.toStdString()}};
}

std::expected<SingboxExtraSecurityWarpOption, QString>
SingboxExtraSecurityWarpOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxExtraSecurityWarpOption>(json, [](const OptionJsonReader& read) {
        return SingboxExtraSecurityWarpOption{.licenseKey = read.text("license-key")};
    });
}

nlohmann::ordered_json SingboxExtraSecurityPsiphonOption::toJson() const {
    return {{"region", wireWord(region)}, {"conduit-pairing-id", conduitPairingId.toStdString()}};
}

std::expected<SingboxExtraSecurityPsiphonOption, QString>
SingboxExtraSecurityPsiphonOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxExtraSecurityPsiphonOption>(json, [](const OptionJsonReader& read) {
        return SingboxExtraSecurityPsiphonOption{
            .region = read.word<PsiphonRegion>("region"),
            .conduitPairingId = read.text("conduit-pairing-id"),
        };
    });
}

// The id key is written even when no profile is chosen, and fromJson reads it as nullable, so the
// missing choice stays distinct from an empty id.
nlohmann::ordered_json SingboxExtraSecurityProfileOption::toJson() const {
    return {{"id", nullableTextJson(id)}};
}

std::expected<SingboxExtraSecurityProfileOption, QString>
SingboxExtraSecurityProfileOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxExtraSecurityProfileOption>(json, [](const OptionJsonReader& read) {
        return SingboxExtraSecurityProfileOption{.id = read.nullableText("id")};
    });
}

nlohmann::ordered_json SingboxExtraSecurityOption::toJson() const {
    return {
        {"mode", wireWord(mode)},
        {"warp", warp.toJson()},
        {"psiphon", psiphon.toJson()},
        {"profile", profile.toJson()},
    };
}

std::expected<SingboxExtraSecurityOption, QString>
SingboxExtraSecurityOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxExtraSecurityOption>(json, [](const OptionJsonReader& read) {
        return SingboxExtraSecurityOption{
            .mode = read.word<ChainMode>("mode"),
            .warp = read.record<SingboxExtraSecurityWarpOption>("warp"),
            .psiphon = read.record<SingboxExtraSecurityPsiphonOption>("psiphon"),
            .profile = read.record<SingboxExtraSecurityProfileOption>("profile"),
        };
    });
}

// The parameter is unnamed because only its type matters, to pick the overload. The key itself is
// never read, so it cannot show up in the text.
QString textOf(const SingboxExtraSecurityWarpOption&) {
    return RecordTextForm(u"SingboxExtraSecurityWarpOption").secret(u"licenseKey").finish();
}

QString textOf(const SingboxExtraSecurityPsiphonOption& option) {
    return RecordTextForm(u"SingboxExtraSecurityPsiphonOption")
        .field(u"region", option.region)
        .field(u"conduitPairingId", option.conduitPairingId)
        .finish();
}

QString textOf(const SingboxExtraSecurityProfileOption& option) {
    return RecordTextForm(u"SingboxExtraSecurityProfileOption").field(u"id", option.id).finish();
}

QString textOf(const SingboxExtraSecurityOption& option) {
    return RecordTextForm(u"SingboxExtraSecurityOption")
        .field(u"mode", option.mode)
        .field(u"warp", option.warp)
        .field(u"psiphon", option.psiphon)
        .field(u"profile", option.profile)
        .finish();
}

std::size_t qHash(const SingboxExtraSecurityWarpOption& option, std::size_t seed) {
    return qHash(option.licenseKey, seed);
}

std::size_t qHash(const SingboxExtraSecurityPsiphonOption& option, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(option.region), option.conduitPairingId);
}

// Hashes the presence of an id beside its text. With value_or alone, no id and an empty id would
// feed in the same empty string, although operator== tells them apart.
std::size_t qHash(const SingboxExtraSecurityProfileOption& option, std::size_t seed) {
    return qHashMulti(seed, option.id.has_value(), option.id.value_or(QString()));
}

// Mixes the mode with the hash of each part, including parts the mode does not use, because
// equality compares those too.
std::size_t qHash(const SingboxExtraSecurityOption& option, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(option.mode), option.warp, option.psiphon, option.profile);
}

} // namespace zelno
