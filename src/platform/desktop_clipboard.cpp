/*
 * Reads and writes plain text through Qt's clipboard, completing without a wait.
 */
#include "platform/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zelno {

QCoro::Task<std::optional<QString>> DesktopClipboard::text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Content without text, such as a lone image, reads as none.
    if (!data || !data->hasText())
        co_return std::nullopt;
    co_return data->text();
}

QCoro::Task<> DesktopClipboard::setText(QString text) {
    QGuiApplication::clipboard()->setText(text);
    co_return;
}

} // namespace zelno
