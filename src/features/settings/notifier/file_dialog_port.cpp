/*
 * Gives a file dialog handle a fixed text form, "null" when empty.
 */
#include "features/settings/notifier/file_dialog_port.h"

namespace zelno {

QString textOf(const std::shared_ptr<FileDialogPort>& dialogs) {
    return dialogs ? QStringLiteral("Instance of 'FileDialogPort'") : QStringLiteral("null");
}

} // namespace zelno
