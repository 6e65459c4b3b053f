#pragma once

#include "platform/file_dialog_port.h"

namespace zelno {

// The toolkit's file dialogs, opened window-modal over the active window (never a nested event loop); closing one
// with the window it sits on counts as cancelled.
class DesktopFileDialogs final : public FileDialogPort {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> openFile(QStringList extensions) override;
};

} // namespace zelno
