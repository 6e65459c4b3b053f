#pragma once

#include "platform/clipboard_port.h"

#include <exception>

namespace zelno::test {

// A clipboard holding `content`; with `writeError` set, setting a text fails with it.
class FakeClipboard final : public ClipboardPort {
public:
    QCoro::Task<std::optional<QString>> text() override;
    QCoro::Task<> setText(QString text) override;

    std::optional<QString> content;
    std::exception_ptr writeError;
};

} // namespace zelno::test
