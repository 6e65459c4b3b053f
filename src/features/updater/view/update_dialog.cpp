/*
 * Builds the dialog that offers a newer version and passes the user's answer on. The buttons only
 * emit `answered` and close nothing themselves. `updateDialog` turns that signal into a
 * DialogAnswer, has the enclosing overlay finish and calls `close` when the overlay is destroyed.
 */
#include "features/updater/view/update_dialog.h"

#include "ui/modal_overlay.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

UpdateDialog::UpdateDialog(const dialog::Update& update, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("updateDialog"));
    // Lets a style sheet paint the background; the object name and the "variant" property give its
    // selectors something to match.
    setAttribute(Qt::WA_StyledBackground);
    setProperty("variant", QStringLiteral("update"));
    setMinimumWidth(300);
    setMaximumWidth(460);
    setAccessibleName(QStringLiteral("Доступно обновление"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icon::systemUpdate, 32, FixedColours::accent, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Доступно обновление"), this);
    title->setObjectName(QStringLiteral("updateTitle"));
    auto* version = new QLabel(QStringLiteral("v ") + update.latestVersion, this);
    version->setObjectName(QStringLiteral("updateVersion"));
    // The version and the notes come from the downloaded manifest. Plain text keeps QLabel from
    // detecting markup in them and rendering it as rich text.
    version->setTextFormat(Qt::PlainText);
    titles->addWidget(title);
    titles->addWidget(version);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    // Without notes no label is added, so the layout leaves no extra gap between header and
    // buttons.
    if (!update.releaseNotes.isEmpty()) {
        auto* notes = new QLabel(update.releaseNotes, this);
        notes->setObjectName(QStringLiteral("releaseNotes"));
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        // Fits the widest dialog: 460 less the two side margins of 24 leaves 412.
        notes->setMaximumWidth(380);
        layout->addWidget(notes);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The stretch takes the free width and pushes both buttons to the trailing edge.
    actions->addStretch(1);
    auto* later = new QPushButton(QStringLiteral("Позже"), this);
    later->setObjectName(QStringLiteral("laterButton"));
    later->setAccessibleName(later->text());
    later->setCursor(Qt::PointingHandCursor);
    auto* download = new QPushButton(QStringLiteral("Скачать обновление"), this);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setAccessibleName(download->text());
    download->setCursor(Qt::PointingHandCursor);
    download->setIcon(QIcon(Icons::pixmap(Icon::download, 18, FixedColours::onAccent, devicePixelRatioF())));
    actions->addWidget(later);
    actions->addWidget(download);
    layout->addLayout(actions);
    connect(later, &QPushButton::clicked, this, [this] { emit answered(false); });
    connect(download, &QPushButton::clicked, this, [this] { emit answered(true); });
}

// The dialog is returned without a parent, so the caller has to give it one or delete it.
QWidget* updateDialog(const dialog::Update& request, const Translations&, const DialogClose& close,
                      ProviderContainer&) {
    auto* dialog = new UpdateDialog(request);
    // The offer is answered once the dialog is gone, so the download opens over the page, not under the dialog.
    QObject::connect(dialog, &UpdateDialog::answered, dialog, [dialog, close](bool download) {
        // Worked out now and held by value, because the dialog may no longer exist when the answer
        // is delivered.
        const DialogAnswer answer = download ? DialogAnswer::accepted() : DialogAnswer::cancelled();
        ModalOverlay* overlay = enclosingOverlay(dialog);
        // Outside an overlay there is no closing to wait for, so the answer goes out immediately.
        if (!overlay) {
            close(answer);
            return;
        }
        // Connected before finish(), so the signal cannot be missed however soon the overlay goes.
        // The handler captures copies and has no context object; tied to the dialog, it would be
        // disconnected if the dialog died first.
        QObject::connect(overlay, &QObject::destroyed, [close, answer] { close(answer); });
        overlay->finish();
    });
    return dialog;
}

} // namespace zelno

#include "moc_update_dialog.cpp"
