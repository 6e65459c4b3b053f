#pragma once

#include "config.pb.h"
#include "state/providers.h"

#include <optional>

namespace zelno::standin {

// Stands in for the routing-rule list of the route-rules feature until that feature exists: the option record
// watches it for its "route-rule" member. It holds no rules (none), which the record sends as an empty object.
// When the feature lands, the record watches the feature's `rulesNotifierProvider` instead and this file goes.
class RulesNotifier : public Notifier<std::optional<config::RouteRule>> {
public:
    std::optional<config::RouteRule> build(Ref&) override { return std::nullopt; }
};

inline const auto rulesNotifierProvider = NotifierProvider<RulesNotifier>(QStringLiteral("rulesNotifierProvider"));

} // namespace zelno::standin
