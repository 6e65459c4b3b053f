/*
 * Holds one rule while it is edited and sends it to the rule list on request. build() starts from
 * the stored rule or from defaults, update() sets a field by passing the rule through its
 * tag-number JSON form, and save() hands the result to the rules notifier. isRuleEdited() compares
 * the edit with the stored rule of the same number.
 */
#include "features/route_rules/notifier/rule_notifier.h"

#include "core/localization/locale_preferences.h"
#include "features/route_rules/data/rules_notifier.h"
#include "singbox/model/route_rule_codec.h"

#include <algorithm>
#include <stdexcept>

namespace zelno {

namespace {

// The result points into `rules`, so both callers keep the list in a local variable while they use
// it. A rule without a number is skipped, as its list_order() would read as 0. The cast keeps the
// comparison signed: order -1 does not match 4294967295.
const config::Rule* storedRule(const std::vector<config::Rule>& rules, int orderId) {
    const auto found = std::find_if(rules.begin(), rules.end(), [orderId](const config::Rule& rule) {
        return rule.has_list_order() && static_cast<qint64>(rule.list_order()) == orderId;
    });
    return found == rules.end() ? nullptr : &*found;
}

// The value as the tag-number form holds it: enumerations by their number as decimal text.
nlohmann::ordered_json tagJsonOf(const RuleFieldValue& value) {
    return std::visit(
        [](const auto& held) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, QString>) {
                return held.toStdString();
            } else if constexpr (std::is_same_v<T, QStringList>) {
                auto list = nlohmann::ordered_json::array();
                for (const QString& text : held)
                    list.push_back(text.toStdString());
                return list;
            } else if constexpr (std::is_same_v<T, std::vector<config::Protocol>>) {
                auto list = nlohmann::ordered_json::array();
                for (const config::Protocol protocol : held)
                    list.push_back(std::to_string(static_cast<int>(protocol)));
                return list;
            } else {
                // Outbound and network end here. An alternative added to RuleFieldValue does too,
                // unless it gets its own branch.
                return std::to_string(static_cast<int>(held));
            }
        },
        value);
}

} // namespace

config::Rule RuleNotifier::build(Ref& ref) {
    if (arg()) {
        const std::vector<config::Rule> rules = ref.read(rulesNotifierProvider);
        // A key no stored rule matches falls through to the defaults below.
        if (const config::Rule* stored = storedRule(rules, *arg()))
            return *stored;
    }
    config::Rule rule;
    const auto translations = ref.read(translationsProvider);
    // Until translations are loaded the name is the fixed "Rule". They are read, not watched, so
    // their later arrival does not restart the edit.
    rule.set_name(translations.hasValue()
                      ? translations.requireValue()->pages.settings.routing.routeRule.rule.title().toStdString()
                      : std::string("Rule"));
    rule.set_network(config::all);
    rule.set_outbound(config::direct);
    return rule;
}

void RuleNotifier::update(RuleEnum field, const RuleFieldValue& value) {
    nlohmann::ordered_json map = RouteRuleCodec::toTagJson(state());
    // Adds or replaces a single key, "10" for the port range; the other fields pass through as
    // they were.
    map[std::to_string(tagOf(field))] = tagJsonOf(value);
    auto next = RouteRuleCodec::ruleFromTagJson(map);
    // Thrown before the state is set, so a refused value leaves the edit unchanged.
    if (!next)
        throw std::invalid_argument(next.error().toStdString());
    setState(std::move(*next));
}

QCoro::Task<> RuleNotifier::save() {
    auto& rules = ref().notifier(rulesNotifierProvider);
    // updateRule() finds its target by the number the edit copied from the stored rule; a new rule
    // has none yet and gets it from addRule().
    if (editing())
        co_await rules.updateRule(state());
    else
        co_await rules.addRule(state());
}

bool isRuleEdited(Ref& ref, const std::optional<int>& orderId) {
    if (!orderId)
        return true;
    // Both are watched, so a change to the edit or to the list works the answer out again.
    const config::Rule edited = ref.watch(ruleNotifierProvider(orderId));
    const std::vector<config::Rule> rules = ref.watch(rulesNotifierProvider);
    const config::Rule* stored = storedRule(rules, *orderId);
    return stored && !(edited == *stored);
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, config::Rule)
