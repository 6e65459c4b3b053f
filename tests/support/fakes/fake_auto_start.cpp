/*
 * Switches an in-memory flag; a set `failure` is thrown first, so the flag keeps its value.
 */
#include "fakes/fake_auto_start.h"

namespace zelno::test {

QCoro::Task<> FakeAutoStart::enable() {
    if (failure)
        std::rethrow_exception(failure);
    enabled = true;
    co_return;
}

QCoro::Task<> FakeAutoStart::disable() {
    if (failure)
        std::rethrow_exception(failure);
    enabled = false;
    co_return;
}

} // namespace zelno::test
