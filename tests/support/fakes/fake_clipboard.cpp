#include "fakes/fake_clipboard.h"

namespace zelno::test {

// Copies: QCoro's co_return moves from a non-const lvalue.
QCoro::Task<std::optional<QString>> FakeClipboard::text() {
    co_return std::optional<QString>(content);
}

QCoro::Task<> FakeClipboard::setText(QString text) {
    if (writeError)
        std::rethrow_exception(writeError);
    content = std::move(text);
    co_return;
}

} // namespace zelno::test
