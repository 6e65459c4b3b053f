/*
 * Sends text to the clipboard or bytes to a chosen file, as coroutines that yield true only after
 * the success toast. The overloads for finished content wrap it in a task and pass it to the
 * overloads that await one, so each target has a single working path. Those read translations,
 * toasts and the platform port from `ref` before their first co_await and leave `ref` alone
 * afterwards. Failures are caught into locals and reported once the try block is over.
 */
#include "features/common/data/json_export.h"

#include "core/localization/locale_preferences.h"
#include "core/model/error_text.h"
#include "core/notification/in_app_notification_controller.h"
#include "platform/clipboard_port.h"
#include "platform/file_dialog_port.h"
#include "platform/save_file_atomically.h"

#include <QFileInfo>
#include <optional>

namespace zelno {

using namespace std::chrono_literals;

namespace {

// Takes its value by copy or move, so the coroutine frame owns the content whatever happens to the
// caller's variable.
template <typename T> QCoro::Task<T> made(T value) {
    co_return value;
}

} // namespace

QString fileExtensionOf(const QString& path) {
    // Only the file name is searched, so a dot in a folder name does not count: "a.b/list" has no
    // extension, "list.tar.json" has ".json", and a file named just ".json" has none.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot);
}

QStringList jsonFileExtensions() {
    return {QStringLiteral("json")};
}

QCoro::Task<bool> exportToClipboard(Ref& ref, QString text, Logger logger, QString failureLog) {
    return exportToClipboard(ref, made(std::move(text)), std::move(logger), std::move(failureLog));
}

QCoro::Task<bool> exportToClipboard(Ref& ref, QCoro::Task<QString> text, Logger logger, QString failureLog) {
    const auto t = ref.read(translationsProvider).requireValue();
    const auto toasts = ref.read(inAppNotificationControllerProvider);
    const auto clipboard = ref.read(clipboardPortProvider);
    bool refused = false;
    std::optional<QString> error;
    try {
        // A failure inside the text's own task is rethrown here, so it reaches the handlers below
        // like a failed clipboard write.
        const QString content = co_await std::move(text);
        co_await clipboard->setText(content);
    } catch (const ClipboardPlatformError&) {
        // Kept apart from `error`, because a refusal gets an information toast and no log line.
        refused = true;
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (refused) {
        toasts->showInfoToast(t->common.msg.export_.clipboard.contentTooLarge(), 5s);
        co_return false;
    }
    if (error) {
        logger.warning(failureLog, *error);
        toasts->showErrorToast(t->common.msg.export_.clipboard.failure());
        co_return false;
    }
    toasts->showSuccessToast(t->common.msg.export_.clipboard.success());
    co_return true;
}

QCoro::Task<bool> exportToJsonFile(Ref& ref, QByteArray bytes, QString suggestedName, QFileDevice::Permissions mode,
                                   Logger logger, QString failureLog) {
    return exportToJsonFile(ref, made(std::move(bytes)), std::move(suggestedName), mode, std::move(logger),
                            std::move(failureLog));
}

QCoro::Task<bool> exportToJsonFile(Ref& ref, QCoro::Task<QByteArray> bytes, QString suggestedName,
                                   QFileDevice::Permissions mode, Logger logger, QString failureLog) {
    const auto t = ref.read(translationsProvider).requireValue();
    const auto toasts = ref.read(inAppNotificationControllerProvider);
    const auto dialogs = ref.read(fileDialogPortProvider);
    const QStringList extensions = jsonFileExtensions();
    std::optional<QString> error;
    try {
        const QByteArray content = co_await std::move(bytes);
        const std::optional<QString> path = co_await dialogs->saveFile(suggestedName, extensions);
        // No path, or a name such as "list.JSON" or "list", ends quietly before anything is
        // written.
        if (!path || fileExtensionOf(*path) != QStringLiteral(".json"))
            co_return false;
        // A failed write comes back as a value, not an exception; storing it in `error` gives both
        // the same report.
        const auto written = saveFileAtomically(*path, content, mode);
        if (!written)
            error = written.error();
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (error) {
        logger.warning(failureLog, *error);
        toasts->showErrorToast(t->common.msg.export_.file.failure());
        co_return false;
    }
    toasts->showSuccessToast(t->common.msg.export_.file.success());
    co_return true;
}

} // namespace zelno
