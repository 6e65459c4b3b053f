/*
 * Turns the unblocker records into JSON, log text and hashes, and reads them back from JSON. The
 * outer record delegates to the nested ones: its toJson calls theirs, and its fromJson asks the
 * reader for each nested record type. Decoding goes through OptionJsonReader::decode, which runs a
 * lambda that fills the record and yields either that record or an error text. Keys, text labels
 * and hash inputs are listed by hand, so a new field has to be added in each place.
 */
#include "singbox/model/singbox_unblocker_option.h"

#include "core/utils/optional_range_json_converter.h"
#include "singbox/model/option_json_reader.h"
#include "singbox/model/record_text_form.h"

#include <QHashFunctions>

namespace zelno {

nlohmann::ordered_json SingboxUnblockerWarpOption::toJson() const {
    // Each inner pair starts with a string, so nlohmann builds an object rather than an array, and
    // ordered_json keeps the keys in the order written here.
    return {
        {"license-key", licenseKey.toStdString()},
        {"clean-ip", cleanIp.toStdString()},
        {"clean-port", cleanPort},
        {"noise", OptionalRangeJsonConverter::toJson(noise).toStdString()},
        {"noise-size", OptionalRangeJsonConverter::toJson(noiseSize).toStdString()},
        {"noise-delay", OptionalRangeJsonConverter::toJson(noiseDelay).toStdString()},
        {"noise-mode", noiseMode.toStdString()},
    };
}

std::expected<SingboxUnblockerWarpOption, QString>
SingboxUnblockerWarpOption::fromJson(const nlohmann::ordered_json& json) {
    // The lambda has no error branch of its own; it returns a plain record, and decode forms the
    // expected result around it.
    return OptionJsonReader::decode<SingboxUnblockerWarpOption>(json, [](const OptionJsonReader& read) {
        // Designated initializers must follow the declaration order of the struct. A field left
        // out here would still compile and be value-initialized, for example cleanPort to 0.
        return SingboxUnblockerWarpOption{
            .licenseKey = read.text("license-key"),
            .cleanIp = read.text("clean-ip"),
            .cleanPort = read.integer("clean-port"),
            .noise = read.range("noise"),
            .noiseSize = read.range("noise-size"),
            .noiseDelay = read.range("noise-delay"),
            .noiseMode = read.text("noise-mode"),
        };
    });
}

nlohmann::ordered_json SingboxUnblockerPsiphonOption::toJson() const {
    // The region is written with wireWord and read back with read.word, so both directions depend
    // on the same enum words.
    return {{"region", wireWord(region)}, {"conduit-pairing-id", conduitPairingId.toStdString()}};
}

std::expected<SingboxUnblockerPsiphonOption, QString>
SingboxUnblockerPsiphonOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxUnblockerPsiphonOption>(json, [](const OptionJsonReader& read) {
        return SingboxUnblockerPsiphonOption{
            .region = read.word<PsiphonRegion>("region"),
            .conduitPairingId = read.text("conduit-pairing-id"),
        };
    });
}

nlohmann::ordered_json SingboxUnblockerProfileOption::toJson() const {
    // The double braces matter: a list holding one pair gives an object with the key "id", while
    // single braces would give a two-element array.
    return {{"id", nullableTextJson(id)}};
}

std::expected<SingboxUnblockerProfileOption, QString>
SingboxUnblockerProfileOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxUnblockerProfileOption>(json, [](const OptionJsonReader& read) {
        return SingboxUnblockerProfileOption{.id = read.nullableText("id")};
    });
}

nlohmann::ordered_json SingboxUnblockerOption::toJson() const {
    return {
        {"mode", wireWord(mode)},
        {"warp", warp.toJson()},
        {"psiphon", psiphon.toJson()},
        {"profile", profile.toJson()},
    };
}

std::expected<SingboxUnblockerOption, QString> SingboxUnblockerOption::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxUnblockerOption>(json, [](const OptionJsonReader& read) {
        // The keys must match those in toJson exactly; renaming one on a single side breaks the
        // round trip.
        return SingboxUnblockerOption{
            .mode = read.word<ChainMode>("mode"),
            .warp = read.record<SingboxUnblockerWarpOption>("warp"),
            .psiphon = read.record<SingboxUnblockerPsiphonOption>("psiphon"),
            .profile = read.record<SingboxUnblockerProfileOption>("profile"),
        };
    });
}

QString textOf(const SingboxUnblockerWarpOption& option) {
    // secret() is given only the field name, so the license key itself is never handed to the text
    // builder.
    return RecordTextForm(u"SingboxUnblockerWarpOption")
        .secret(u"licenseKey")
        .field(u"cleanIp", option.cleanIp)
        .field(u"cleanPort", option.cleanPort)
        .field(u"noise", option.noise)
        .field(u"noiseSize", option.noiseSize)
        .field(u"noiseDelay", option.noiseDelay)
        .field(u"noiseMode", option.noiseMode)
        .finish();
}

QString textOf(const SingboxUnblockerPsiphonOption& option) {
    return RecordTextForm(u"SingboxUnblockerPsiphonOption")
        .field(u"region", option.region)
        .field(u"conduitPairingId", option.conduitPairingId)
        .finish();
}

QString textOf(const SingboxUnblockerProfileOption& option) {
    return RecordTextForm(u"SingboxUnblockerProfileOption").field(u"id", option.id).finish();
}

QString textOf(const SingboxUnblockerOption& option) {
    return RecordTextForm(u"SingboxUnblockerOption")
        .field(u"mode", option.mode)
        .field(u"warp", option.warp)
        .field(u"psiphon", option.psiphon)
        .field(u"profile", option.profile)
        .finish();
}

// Takes in the same fields as the defaulted operator==, so equal options hash equally. licenseKey
// counts here although the text form withholds it.
std::size_t qHash(const SingboxUnblockerWarpOption& option, std::size_t seed) {
    return qHashMulti(seed, option.licenseKey, option.cleanIp, option.cleanPort, option.noise, option.noiseSize,
                      option.noiseDelay, option.noiseMode);
}

std::size_t qHash(const SingboxUnblockerPsiphonOption& option, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(option.region), option.conduitPairingId);
}

std::size_t qHash(const SingboxUnblockerProfileOption& option, std::size_t seed) {
    // The flag separates a missing id from a present but empty one: both give an empty text, but
    // the first feeds false and the second true.
    return qHashMulti(seed, option.id.has_value(), option.id.value_or(QString()));
}

std::size_t qHash(const SingboxUnblockerOption& option, std::size_t seed) {
    // The nested records are hashed through their own qHash overloads above, so a field added to
    // one of those reaches this hash too.
    return qHashMulti(seed, static_cast<int>(option.mode), option.warp, option.psiphon, option.profile);
}

} // namespace zelno
