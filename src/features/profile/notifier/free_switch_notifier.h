#pragma once

#include "state/providers.h"

namespace zelno {

// The add-profile sheet's switch for free profiles, off at every opening. No free profiles exist, so turning it on
// only shows that none was found.
class FreeSwitchNotifier final : public Notifier<bool> {
public:
    bool build(Ref& ref) override;

    void onChange(bool on);
};

inline const auto freeSwitchNotifierProvider =
    NotifierProvider<FreeSwitchNotifier>("freeSwitchNotifierProvider").autoDispose();

} // namespace zelno
