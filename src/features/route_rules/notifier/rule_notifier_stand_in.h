#pragma once

#include "state/providers.h"

#include <optional>

namespace zelno {

// Whether the rule with this list order (none: a new rule) differs from the stored one. Stands in with "unchanged"
// until the rule editor exists.
inline const auto isRuleEditedProvider =
    Provider<bool>::family<std::optional<int>>("isRuleEditedProvider", [](Ref&, const std::optional<int>& orderId) {
        return !orderId;
    }).autoDispose();

// Edits one rule; save() stores it. Stands in without a rule store until the rule editor exists.
class RuleNotifier : public Notifier<bool, std::optional<int>> {
public:
    bool build(Ref&) override { return true; }
    virtual QCoro::Task<> save() { co_return; }
};

inline const auto ruleNotifierProvider =
    NotifierProvider<RuleNotifier>::family<std::optional<int>>("ruleNotifierProvider").autoDispose();

} // namespace zelno
