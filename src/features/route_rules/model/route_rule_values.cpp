#include "features/route_rules/model/route_rule_values.h"

#include "core/localization/translations.h"
#include "singbox/model/route_rule_codec.h"

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace config {

bool operator==(const Rule& left, const Rule& right) {
    // The wire form writes every field that is present, in tag order.
    return left.SerializeAsString() == right.SerializeAsString();
}

QString textOf(const Rule& rule) {
    return QString::fromStdString(zelno::RouteRuleCodec::toProto3Json(rule).dump());
}

QString textOf(Outbound outbound) {
    return QString::fromStdString(Outbound_Name(outbound));
}

QString textOf(Network network) {
    return QString::fromStdString(Network_Name(network));
}

} // namespace config

namespace zelno {

config::RouteRule routeRuleOf(const std::vector<config::Rule>& rules) {
    config::RouteRule message;
    message.mutable_rules()->Reserve(static_cast<int>(rules.size()));
    for (const config::Rule& rule : rules)
        *message.add_rules() = rule;
    return message;
}

std::vector<config::Rule> renumbered(std::vector<config::Rule> rules) {
    std::stable_sort(rules.begin(), rules.end(), [](const config::Rule& left, const config::Rule& right) {
        return left.list_order() < right.list_order();
    });
    for (std::size_t index = 0; index < rules.size(); ++index)
        rules[index].set_list_order(static_cast<quint32>(index));
    return rules;
}

QString routeRuleLinkOf(const std::vector<config::Rule>& rules) {
    const QString payload = RouteRuleCodec::toPayload(routeRuleOf(rules));
    return QString::fromLatin1(routeRuleLinkPrefix) + QString::fromLatin1(QUrl::toPercentEncoding(payload));
}

std::expected<std::optional<QString>, QString> routeRulePayloadOfLink(const QString& text) {
    // Percent-encoding takes at most three characters for one of the payload; the rest of a link is short.
    constexpr qsizetype longestLink = RouteRuleCodec::maxPayloadChars * 3 + 4096;
    if (text.size() > longestLink)
        return std::unexpected(RouteRuleCodec::payloadTooLarge());
    const QUrlQuery query(QUrl(text).query(QUrl::FullyEncoded));
    if (!query.hasQueryItem(QStringLiteral("routeRule")))
        return std::nullopt;
    return query.queryItemValue(QStringLiteral("routeRule"), QUrl::FullyDecoded);
}

std::vector<config::Rule> predefinedRules(const Translations& t) {
    const auto& texts = t.pages.settings.routing.predefinedRules;
    config::Rule ads;
    ads.set_name(texts.ads.name().toStdString());
    ads.set_enabled(true);
    // Routed to the block outbound: a rule named "Block ads" that let them through would not do what it says.
    ads.set_outbound(config::block);
    ads.add_rule_set("geosite-category-ads-all");
    config::Rule lan;
    lan.set_name(texts.bypassLan.name().toStdString());
    lan.set_enabled(true);
    lan.set_outbound(config::direct);
    lan.add_rule_set("geosite-private");
    lan.add_rule_set("geoip-private");
    return {ads, lan};
}

} // namespace zelno
