/*
 * Turns a rule into the title and value pairs its row shows, and builds the label map that
 * translates them. Making the chips and asking whether there are any both skip fields through the
 * same predicate, so the two answers rest on one exclusion list. Chip keys stay the message's
 * field names until chipText() looks them up in the merged map.
 */
#include "features/route_rules/model/rule_chips.h"

#include "core/localization/translations.h"
#include "singbox/model/route_rule_codec.h"

#include <algorithm>
#include <string_view>

namespace zelno {

namespace {

// The fields a row shows in its own places rather than as chips.
bool shownElsewhere(std::string_view field) {
    return field == "list_order" || field == "enabled" || field == "name" || field == "outbound";
}

} // namespace

std::vector<DetailChip> detailChipsValue(const config::Rule& rule) {
    std::vector<DetailChip> chips;
    const nlohmann::ordered_json fields = RouteRuleCodec::toProto3Json(rule);
    for (const auto& [key, value] : fields.items()) {
        if (shownElsewhere(key))
            continue;
        // An array shows its element count, so three domains become "3". A string is taken as it
        // is, because dump() would put quotes around it.
        const QString shown = value.is_array()    ? QString::number(value.size())
                              : value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                  : QString::fromStdString(value.dump());
        chips.push_back({QString::fromStdString(key), shown});
    }
    return chips;
}

bool hasDetailChips(const config::Rule& rule) {
    // The fields that hold a value are the ones the JSON form writes.
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    rule.GetReflection()->ListFields(rule, &fields);
    return std::ranges::any_of(fields, [](const auto* field) { return !shownElsewhere(field->name()); });
}

TextMap mergeTranslation(const Translations& t) {
    const auto& texts = t.pages.settings.routing.routeRule.rule;
    TextMap merged;
    // Chip keys come from the message, which spells this field "domain_suffix", so the catalogue's
    // key is renamed here; under its own spelling the title would not be found.
    for (const auto& [key, text] : texts.tileTitle())
        merged.insert(key == QStringLiteral("domain_suffixe") ? QStringLiteral("domain_suffix") : key, text);
    for (const auto& [key, text] : texts.network())
        merged.insert(key, text);
    for (const auto& [key, text] : texts.outbound())
        merged.insert(key, text);
    return merged;
}

QString chipText(const QString& text, const TextMap* labels, bool shorten) {
    QString shown = shorten && text.size() > 20 ? text.left(10) + QStringLiteral("...") + text.right(10) : text;
    if (labels) {
        if (const auto label = labels->value(shown))
            return *label;
    }
    return shown;
}

} // namespace zelno
