#include "core/preferences/task_sequence.h"

namespace zelno {

namespace {

// Lets the next operation start however this one ends.
struct TurnEnd {
    std::shared_ptr<Completion<void>> turn;
    ~TurnEnd() { turn->complete(); }
};

} // namespace

QCoro::Task<bool> TaskSequence::run(std::function<QCoro::Task<bool>()> operation) {
    auto previous = std::exchange(m_tail, std::make_shared<Completion<void>>());
    const TurnEnd end{m_tail};
    // `this` is not touched past this point: the sequence may be gone when the turn comes.
    if (previous)
        co_await previous->wait();
    co_return co_await operation();
}

} // namespace zelno
