#pragma once

#include "platform/file_dialog_port.h"

namespace zelno::test {

// Dialogs the user answers with `savePath` and `openPath` (none: cancelled).
class FakeFileDialogs final : public FileDialogPort {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> openFile(QStringList extensions) override;

    std::optional<QString> savePath;
    std::optional<QString> openPath;
    // "save <name> <extensions>" and "open <extensions>".
    QStringList shown;
};

} // namespace zelno::test
