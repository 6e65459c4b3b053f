/*
 * Ties each action to a generation number and turns its outcome into a state. start() raises the
 * number, and finish() drops an outcome whose number is no longer the latest. setState() stores
 * the new state, calls onChanged at once and lets notify() queue the outcome callback. All of them
 * work on one shared record that a running follow() holds only weakly, so an action that outlives
 * its tracker ends without effect.
 */
#include "core/utils/mutation_tracker.h"

#include "state/scheduler.h"

namespace zelno {

MutationTracker::MutationTracker(OnSuccess onSuccess, OnFailure onFailure, std::function<void()> onChanged)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->onSuccess = std::move(onSuccess);
    m_shared->onFailure = std::move(onFailure);
    m_shared->onChanged = std::move(onChanged);
}

MutationTracker::OnFailure MutationTracker::setOnFailure(OnFailure onFailure) {
    m_shared->onFailure = std::move(onFailure);
    notify(m_shared);
    return m_shared->onFailure;
}

quint64 MutationTracker::start() {
    const quint64 generation = ++m_shared->generation;
    setState(m_shared, AsyncMutationInProgress{});
    return generation;
}

void MutationTracker::finish(const std::shared_ptr<Shared>& shared, quint64 generation, std::exception_ptr error) {
    // After two starts the record holds 2; when the first action ends late, 1 != 2 and its outcome
    // is dropped.
    if (shared->generation != generation)
        return;
    if (error)
        setState(shared, AsyncMutationFail{std::move(error), {}});
    else
        setState(shared, AsyncMutationSuccess{});
}

void MutationTracker::setState(const std::shared_ptr<Shared>& shared, AsyncMutation state) {
    // No change means no onChanged and no callback.
    if (shared->state == state)
        return;
    shared->state = std::move(state);
    if (shared->onChanged)
        shared->onChanged();
    notify(shared);
}

// Callbacks run after the current turn, when the view has caught up with the new state, and only while the
// tracker (and so its owner) is still there.
void MutationTracker::notify(const std::shared_ptr<Shared>& shared) {
    std::weak_ptr<Shared> weak = shared;
    if (const auto* fail = std::get_if<AsyncMutationFail>(&shared->state)) {
        // The callback and the error are copied into the job, so a callback set later does not
        // alter what is already queued.
        if (shared->onFailure)
            Scheduler::current().defer([weak, callback = shared->onFailure, error = fail->error] {
                if (weak.lock())
                    callback(error);
            });
    } else if (std::holds_alternative<AsyncMutationSuccess>(shared->state)) {
        if (shared->onSuccess)
            Scheduler::current().defer([weak, callback = shared->onSuccess] {
                if (weak.lock())
                    callback();
            });
    }
}

} // namespace zelno
