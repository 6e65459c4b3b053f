#pragma once

#include "config.pb.h"

#include <QString>
#include <expected>
#include <optional>
#include <vector>

namespace zelno {
class Translations;
}

namespace config {

// Field by field, presence included: a rule with `network` set to `all` differs from one without it.
bool operator==(const Rule& left, const Rule& right);
QString textOf(const Rule& rule);
// The value's name in the message ("direct"), as the label maps key it.
QString textOf(Outbound outbound);
QString textOf(Network network);

} // namespace config

namespace zelno {

// The rule set as one message, in list order.
config::RouteRule routeRuleOf(const std::vector<config::Rule>& rules);
// Ordered by `list_order` (stable, so equal numbers keep their order) and numbered by position from 0.
std::vector<config::Rule> renumbered(std::vector<config::Rule> rules);

inline constexpr auto routeRuleLinkPrefix = "zelno:///settings/routing-options?routeRule=";
// The link that carries the rule set: the prefix and the payload, percent-encoded as a query component.
QString routeRuleLinkOf(const std::vector<config::Rule>& rules);
// The payload of the "routeRule" query item of a copied link, decoded; none when the text carries none. A text longer
// than any link whose payload is within the codec's bounds is refused unread: parsing it as a link would copy it
// several times over.
std::expected<std::optional<QString>, QString> routeRulePayloadOfLink(const QString& text);

// The ready-made rules offered by the predefined-rules sheet, named in the current language.
std::vector<config::Rule> predefinedRules(const Translations& t);

} // namespace zelno
