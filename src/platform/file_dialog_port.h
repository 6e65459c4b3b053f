#pragma once

#include "state/required_override.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The platform's file dialogs. Each completes when the user closed the dialog, with the chosen path or none when
// the dialog was cancelled.
class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;

    // `extensions` without the leading ".", e.g. "json".
    virtual QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList extensions) = 0;
    // One existing file.
    virtual QCoro::Task<std::optional<QString>> openFile(QStringList extensions) = 0;
};

// The app root overrides it with the platform's dialogs, tests with a fake.
inline const RequiredOverride<std::shared_ptr<FileDialogPort>> fileDialogPortProvider("fileDialogPortProvider");

} // namespace zelno
