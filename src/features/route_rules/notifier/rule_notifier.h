#pragma once

#include "config.pb.h"
#include "features/route_rules/model/route_rule_values.h"
#include "features/route_rules/model/rule_enum.h"
#include "state/providers.h"

#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>
#include <vector>

namespace zelno {

// A value of one rule field: the name, the outbound, the network, the protocols or one of the text lists.
using RuleFieldValue =
    std::variant<QString, config::Outbound, config::Network, std::vector<config::Protocol>, QStringList>;

// The rule being edited, apart from the stored list until it is saved. The family key is the stored rule's
// `list_order`, none for a new rule. A stored rule is read once: later changes of the list leave the edit alone.
class RuleNotifier : public Notifier<config::Rule, std::optional<int>> {
public:
    config::Rule build(Ref& ref) override;

    // Sets one field through the rule's tag-number form, making a new rule; the one before stays as it was.
    void update(RuleEnum field, const RuleFieldValue& value);
    // Replaces the stored rule, or adds a new one at the end, enabled.
    virtual QCoro::Task<> save();

    bool editing() const { return arg().has_value(); }
};

ZELNO_STATE_INSTANCES(extern, config::Rule)
inline const auto ruleNotifierProvider =
    NotifierProvider<RuleNotifier>::family<std::optional<int>>("ruleNotifierProvider").autoDispose();

// Whether leaving the editor would lose something: always for a new rule; for a stored one, when the edit differs
// from the stored rule with that `list_order` (none left: nothing to save).
bool isRuleEdited(Ref& ref, const std::optional<int>& orderId);
inline const auto isRuleEditedProvider =
    Provider<bool>::family<std::optional<int>>("isRuleEditedProvider", [](Ref& ref, const std::optional<int>& orderId) {
        return isRuleEdited(ref, orderId);
    }).autoDispose();

} // namespace zelno
