/*
 * Carries the clipboard's text to the add-profile sheet.
 */
#include "features/shortcut/notifier/paste_shortcut.h"

#include "features/common/data/dialog_host.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "platform/clipboard_port.h"

namespace zelno {

QCoro::Task<> PasteShortcut::paste(ProviderContainer* scope) {
    // Checked before the clipboard is read, so without a host the clipboard is not touched and no
    // sheet is asked for.
    if (!scope->read(rootNavKeyProvider)->host())
        co_return;
    const auto clipboard = scope->read(clipboardPortProvider);
    const std::optional<QString> text = co_await clipboard->text();
    co_await scope->notifier(bottomSheetsNotifierProvider).showAddProfile(text.value_or(QString()));
}

} // namespace zelno
