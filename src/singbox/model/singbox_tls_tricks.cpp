/*
 * Converts the TLS tricks to JSON and back, to diagnostic text and to a hash. The three ranges
 * travel as text, written by OptionalRangeJsonConverter and read by the reader's range function,
 * so those two must agree on the format.
 */
#include "singbox/model/singbox_tls_tricks.h"

#include "core/utils/optional_range_json_converter.h"
#include "singbox/model/option_json_reader.h"
#include "singbox/model/record_text_form.h"

#include <QHashFunctions>

namespace zelno {

// A range is sent even while its switch is off, so turning fragmenting off does not lose the
// sizes. It is a JSON string in every case, never null, even when the range is unset.
nlohmann::ordered_json SingboxTlsTricks::toJson() const {
    return {
        {"enable-fragment", enableFragment},
        {"fragment-size", OptionalRangeJsonConverter::toJson(fragmentSize).toStdString()},
        {"fragment-sleep", OptionalRangeJsonConverter::toJson(fragmentSleep).toStdString()},
        {"mixed-sni-case", mixedSniCase},
        {"enable-padding", enablePadding},
        {"padding-size", OptionalRangeJsonConverter::toJson(paddingSize).toStdString()},
    };
}

std::expected<SingboxTlsTricks, QString> SingboxTlsTricks::fromJson(const nlohmann::ordered_json& json) {
    return OptionJsonReader::decode<SingboxTlsTricks>(json, [](const OptionJsonReader& read) {
        return SingboxTlsTricks{
            .enableFragment = read.boolean("enable-fragment"),
            .fragmentSize = read.range("fragment-size"),
            .fragmentSleep = read.range("fragment-sleep"),
            .mixedSniCase = read.boolean("mixed-sni-case"),
            .enablePadding = read.boolean("enable-padding"),
            .paddingSize = read.range("padding-size"),
        };
    });
}

QString textOf(const SingboxTlsTricks& tricks) {
    return RecordTextForm(u"SingboxTlsTricks")
        .field(u"enableFragment", tricks.enableFragment)
        .field(u"fragmentSize", tricks.fragmentSize)
        .field(u"fragmentSleep", tricks.fragmentSleep)
        .field(u"mixedSniCase", tricks.mixedSniCase)
        .field(u"enablePadding", tricks.enablePadding)
        .field(u"paddingSize", tricks.paddingSize)
        .finish();
}

// Ranges count whether or not their switch is on, as they do in operator==.
std::size_t qHash(const SingboxTlsTricks& tricks, std::size_t seed) {
    return qHashMulti(seed, tricks.enableFragment, tricks.fragmentSize, tricks.fragmentSleep, tricks.mixedSniCase,
                      tricks.enablePadding, tricks.paddingSize);
}

} // namespace zelno
