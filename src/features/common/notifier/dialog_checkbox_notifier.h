#pragma once

#include "config.pb.h"
#include "state/providers.h"

#include <vector>

namespace zelno {

QString textOf(config::Protocol protocol);

// The protocols ticked in an open check-box dialog, starting from the list it was opened with.
class DialogCheckboxNotifier final : public Notifier<std::vector<config::Protocol>, std::vector<config::Protocol>> {
public:
    std::vector<config::Protocol> build(Ref& ref) override;
    // Removes `value` when it is ticked, else appends it: ticking again moves it to the end.
    void update(config::Protocol value);
};

inline const auto dialogCheckboxNotifierProvider =
    NotifierProvider<DialogCheckboxNotifier>::family<std::vector<config::Protocol>>("dialogCheckboxNotifierProvider")
        .autoDispose();

} // namespace zelno
