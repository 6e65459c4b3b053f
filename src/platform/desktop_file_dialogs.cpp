/*
 * Asks the user for a path to save to or open, without blocking the event loop. Both entry points
 * set up a QFileDialog and pass it to chosenPath(), which turns its signals into one awaited
 * result, with none for a cancelled dialog.
 */
#include "platform/desktop_file_dialogs.h"

#include "state/completion.h"

#include <QApplication>
#include <QFileDialog>

namespace zelno {

namespace {

// "JSON (*.json)" for {"json"}; files of any kind when no extension is asked for.
QString nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    // For {"json", "txt"} this gives "JSON TXT (*.json *.txt)".
    return extensions.join(u' ').toUpper() + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QCoro::Task<std::optional<QString>> chosenPath(QFileDialog* dialog) {
    // Shared with the signal handlers, so it stays valid even when the dialog is destroyed first.
    auto chosen = std::make_shared<Completion<std::optional<QString>>>();
    // The dialog deletes itself on closing. That also raises `destroyed`, so after a choice a
    // second, empty completion follows and the first has to stand.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString& path) { chosen->complete(path); });
    // After fileSelected when a file was chosen; the only signal when the dialog was cancelled or destroyed.
    QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen->complete(std::nullopt); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [chosen] { chosen->complete(std::nullopt); });
    // Returns at once, unlike exec(); the coroutine then waits for a signal.
    dialog->open();
    co_return co_await chosen->wait();
}

} // namespace

QCoro::Task<std::optional<QString>> DesktopFileDialogs::saveFile(QString suggestedName, QStringList extensions) {
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString(), QString(), nameFilter(extensions));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt adds the first extension to a name typed without one: "report" becomes "report.json" for
    // {"json"}.
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    dialog->selectFile(suggestedName);
    co_return co_await chosenPath(dialog);
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::openFile(QStringList extensions) {
    auto* dialog = new QFileDialog(QApplication::activeWindow(), QString(), QString(), nameFilter(extensions));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to a single file that exists.
    dialog->setFileMode(QFileDialog::ExistingFile);
    co_return co_await chosenPath(dialog);
}

} // namespace zelno
