#pragma once

#include "state/providers.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace zelno {

// True while a per-app action started through doAsync runs; the page and the sheet hide the controls that would
// start another meanwhile.
class AppProxyLoading : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }

    // The flag is cleared however the action ends, so a failed action leaves no spinner behind.
    template <typename T> QCoro::Task<T> doAsync(std::function<QCoro::Task<T>()> action) {
        const Lifetime owner = lifetime();
        setState(true);
        struct Clear {
            AppProxyLoading* self;
            Lifetime owner;
            ~Clear() {
                if (owner.alive())
                    self->setState(false);
            }
        } clear{this, owner};
        auto running = action();
        co_return co_await std::move(running);
    }
};

inline const auto appProxyLoadingProvider =
    NotifierProvider<AppProxyLoading>(QStringLiteral("appProxyLoadingProvider")).autoDispose();

} // namespace zelno
