#pragma once

#include "state/completion.h"

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Runs asynchronous operations one after another, in the order they were started, whether their callers await
// them or not. Each operation starts only when the one before it has finished, so it sees that one's outcome.
class TaskSequence {
public:
    QCoro::Task<bool> run(std::function<QCoro::Task<bool>()> operation);

private:
    std::shared_ptr<Completion<void>> m_tail;
};

} // namespace zelno
