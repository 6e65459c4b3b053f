#pragma once

#include "core/utils/async_mutation.h"

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Follows the latest action a view started and keeps its AsyncMutation state. When the action fails the failure
// callback gets the error, when it succeeds the success callback runs, both on a later turn of the event loop.
// `onChanged` runs at every change of the state so the owner can refresh.
class MutationTracker final {
public:
    using OnSuccess = std::function<void()>;
    using OnFailure = std::function<void(const std::exception_ptr&)>;

    explicit MutationTracker(OnSuccess onSuccess = {}, OnFailure onFailure = {}, std::function<void()> onChanged = {});

    // Starts following `task`; an earlier action still running is no longer followed.
    template <typename T> void setFuture(QCoro::Task<T> task) {
        const quint64 generation = start();
        follow(std::move(task), m_shared, generation);
    }
    // Replaces the failure callback (it is called at once when the state is a failure) and returns it.
    OnFailure setOnFailure(OnFailure onFailure);

    const AsyncMutation& state() const { return m_shared->state; }

private:
    struct Shared {
        AsyncMutation state = AsyncMutationIdle{};
        quint64 generation = 0;
        OnSuccess onSuccess;
        OnFailure onFailure;
        std::function<void()> onChanged;
    };

    quint64 start();
    static void finish(const std::shared_ptr<Shared>& shared, quint64 generation, std::exception_ptr error);
    static void setState(const std::shared_ptr<Shared>& shared, AsyncMutation state);
    static void notify(const std::shared_ptr<Shared>& shared);

    template <typename T>
    static QCoro::Task<> follow(QCoro::Task<T> task, std::weak_ptr<Shared> weak, quint64 generation) {
        std::exception_ptr error;
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        if (auto shared = weak.lock())
            finish(shared, generation, std::move(error));
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace zelno
