#include "features/route_rules/model/rule_chips.h"

#include "core/localization/translations.h"
#include "singbox/model/route_rule_codec.h"

namespace zelno {

std::vector<DetailChip> detailChipsValue(const config::Rule& rule) {
    std::vector<DetailChip> chips;
    const nlohmann::ordered_json fields = RouteRuleCodec::toProto3Json(rule);
    for (const auto& [key, value] : fields.items()) {
        if (key == "list_order" || key == "enabled" || key == "name" || key == "outbound")
            continue;
        const QString shown = value.is_array()    ? QString::number(value.size())
                              : value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                  : QString::fromStdString(value.dump());
        chips.push_back({QString::fromStdString(key), shown});
    }
    return chips;
}

TextMap mergeTranslation(const Translations& t) {
    const auto& texts = t.pages.settings.routing.routeRule.rule;
    TextMap merged;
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
