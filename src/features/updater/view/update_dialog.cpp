#include "features/updater/view/update_dialog.h"

#include "platform/url_launcher.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zelno {

namespace {

const QColor kAccent(0x00, 0xC8, 0x53);

} // namespace

UpdateDialog::UpdateDialog(const UpdateManifest& update, std::shared_ptr<UrlLauncher> launcher, QWidget* parent)
    : QFrame(parent)
    , m_downloadUrl(update.downloadUrl)
    , m_launcher(std::move(launcher)) {
    setObjectName(QStringLiteral("updateDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "QFrame#updateDialog { background: #2C2C2C; border: 1px solid #00C853; border-radius: 28px; }"
        "QLabel { color: white; background: transparent; }"
        "QLabel#updateVersion { color: #00C853; }"
        "QPushButton#laterButton { background: transparent; color: #00C853; border: none; padding: 10px 14px;"
        " font-weight: 600; }"
        "QPushButton#laterButton:hover, QPushButton#laterButton:focus { background: rgba(0, 200, 83, 0.12);"
        " border-radius: 20px; }"
        "QPushButton#downloadButton { background: #00C853; color: white; border: none; border-radius: 20px;"
        " padding: 10px 20px; font-weight: 600; }"
        "QPushButton#downloadButton:hover, QPushButton#downloadButton:focus { background: #00A844; }"));
    setMinimumWidth(300);
    setMaximumWidth(460);
    setAccessibleName(QStringLiteral("Доступно обновление"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(Icon::systemUpdate, 32, kAccent, devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Доступно обновление"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    auto* version = new QLabel(QStringLiteral("v ") + update.latestVersion, this);
    version->setObjectName(QStringLiteral("updateVersion"));
    version->setTextFormat(Qt::PlainText);
    titles->addWidget(title);
    titles->addWidget(version);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    if (!update.releaseNotes.isEmpty()) {
        auto* notes = new QLabel(update.releaseNotes, this);
        notes->setObjectName(QStringLiteral("releaseNotes"));
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        notes->setMaximumWidth(380);
        layout->addWidget(notes);
    }
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* later = new QPushButton(QStringLiteral("Позже"), this);
    later->setObjectName(QStringLiteral("laterButton"));
    later->setAccessibleName(later->text());
    later->setCursor(Qt::PointingHandCursor);
    auto* download = new QPushButton(QStringLiteral("Скачать обновление"), this);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setAccessibleName(download->text());
    download->setCursor(Qt::PointingHandCursor);
    download->setIcon(QIcon(Icons::pixmap(Icon::download, 18, Qt::white, devicePixelRatioF())));
    actions->addWidget(later);
    actions->addWidget(download);
    layout->addLayout(actions);
    connect(later, &QPushButton::clicked, this, &UpdateDialog::closeRequested);
    connect(download, &QPushButton::clicked, this, &UpdateDialog::download);
}

void UpdateDialog::download() {
    const QUrl link(m_downloadUrl);
    const auto launcher = m_launcher;
    emit closeRequested();
    // The check offers https links only; the scheme is checked again here, right where the link leaves the app.
    if (launcher && link.scheme() == u"https" && launcher->canLaunch(link))
        launcher->launch(link);
}

} // namespace zelno
