#pragma once

#include "platform/clipboard_port.h"

namespace zelno {

// The desktop's clipboard (QClipboard), read and written on the UI thread.
class DesktopClipboard final : public ClipboardPort {
public:
    QCoro::Task<std::optional<QString>> text() override;
    QCoro::Task<> setText(QString text) override;
};

} // namespace zelno
