/*
 * Builds the about page and fills it as its data arrives. The constructor lays out the widgets
 * without texts; retranslate() sets the translated ones and ends in showInfo(), which the app info
 * subscription calls as well. The menu and the tiles read what they need from the container at the
 * moment of the click, so they work with the current values and do nothing while these are not
 * loaded.
 */
#include "features/about/view/about_page.h"

#include "core/app_info/app_info.h"
#include "core/app_info/app_title.h"
#include "core/directories/app_directories.h"
#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "features/common/view/app_logo.h"
#include "features/updater/notifier/app_update_notifier.h"
#include "platform/url_launcher.h"
#include "ui/app_bar_button.h"
#include "ui/list_tile.h"
#include "ui/theme/icons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Side of the square logo in device-independent pixels, shared by the label and the pixmap so that
// they fit.
constexpr int kLogoSize = 64;

} // namespace

AboutPage::AboutPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.about.title"), canGoBack, parent)
    , m_container(container) {
    m_menuButton = new AppBarButton(QStringLiteral("aboutMenuButton"));
    addAppBarAction(m_menuButton);
    connect(m_menuButton, &QToolButton::clicked, this, &AboutPage::showMenu);

    auto* scroll = new QScrollArea(body());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    scroll->setWidget(list);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addStretch(1);
    m_logo = new QLabel(list);
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    header->addWidget(m_logo);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = new QLabel(appTitle, list);
    name->setObjectName(QStringLiteral("aboutAppName"));
    name->setProperty("role", QStringLiteral("title"));
    m_version = new QLabel(list);
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setProperty("role", QStringLiteral("body"));
    m_version->setTextFormat(Qt::PlainText);
    names->addStretch(1);
    names->addWidget(name);
    names->addWidget(m_version);
    names->addStretch(1);
    header->addLayout(names);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(16);

    m_checkForUpdate = new ListTile(Icon::update, list);
    m_checkForUpdate->setObjectName(QStringLiteral("checkForUpdateTile"));
    // Stays hidden until showInfo() knows the release.
    m_checkForUpdate->hide();
    column->addWidget(m_checkForUpdate);
    m_openWorkingDir = new ListTile(Icon::folderOpen, list);
    m_openWorkingDir->setObjectName(QStringLiteral("openWorkingDirTile"));
    column->addWidget(m_openWorkingDir);
    column->addStretch(1);
    for (ListTile* tile : {m_checkForUpdate, m_openWorkingDir})
        tile->setMinimumHeight(56);
    connect(m_checkForUpdate, &QAbstractButton::clicked, this,
            [this] { m_container.notifier(appUpdateNotifierProvider).check(); });
    connect(m_openWorkingDir, &QAbstractButton::clicked, this, &AboutPage::openWorkingDirectory);

    // Keeping the subscription in a member ties it to the page, whose widgets the callback uses.
    m_appInfo = container.listen(appInfoProvider, [this](const auto*, const auto&) { showInfo(); });
    // The frame read the texts before this page's parts existed.
    const auto translations = container.read(translationsProvider);
    // Has to come after all the widgets are created, since retranslate() writes to them. Without
    // loaded texts the labels stay empty for now.
    if (const auto* t = translations.valueOrNull())
        retranslate(**t);
    // Rendered for the screen's pixel ratio, so the logo stays sharp on scaled displays.
    m_logo->setPixmap(AppLogo::pixmap(kLogoSize, devicePixelRatioF()));
    m_menuButton->setGlyph(Icon::moreVert);
}

void AboutPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    m_menuButton->setAccessibleName(t.common.addToClipboard());
    m_checkForUpdate->setTitle(t.pages.about.checkForUpdate());
    m_openWorkingDir->setTitle(t.pages.about.openWorkingDir());
    // The version line contains a translated word, so it is rebuilt with the other texts.
    showInfo();
}

// Needs both the texts and the app info, which may arrive in either order. Each arrival leads
// here, and the call that finds both fills the line; earlier ones return and change nothing.
void AboutPage::showInfo() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    const auto info = m_container.read(appInfoProvider);
    const auto* entity = info.valueOrNull();
    if (!t || !entity)
        return;
    m_version->setText((*t)->common.version() + u' ' + entity->presentVersion());
    m_checkForUpdate->setVisible(entity->release == Release::general);
}

// Builds a new menu for each click, so its text is in the current language.
void AboutPage::showMenu() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("aboutMenu"));
    // Without this every closed menu would live on as a child of the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction((*t)->common.addToClipboard());
    connect(copy, &QAction::triggered, this, [this] {
        // Read when the entry is chosen, not when the menu opens; the clipboard is left alone if
        // there is no info.
        const auto info = m_container.read(appInfoProvider);
        if (const auto* entity = info.valueOrNull())
            QGuiApplication::clipboard()->setText(entity->format());
    });
    // The menu hangs from the button's lower corner at the outer edge of the bar: right, or left
    // in a right-to-left layout.
    const QPoint anchor =
        layoutDirection() == Qt::RightToLeft ? m_menuButton->rect().bottomLeft() : m_menuButton->rect().bottomRight();
    // popup() takes the menu's top left corner, so left-to-right moves it back by its width: an
    // anchor at x 800 and a width of 200 open it at 600. sizeHint() is used because the menu has
    // not been shown yet.
    menu->popup(m_menuButton->mapToGlobal(anchor) -
                QPoint(layoutDirection() == Qt::RightToLeft ? 0 : menu->sizeHint().width(), 0));
}

void AboutPage::openWorkingDirectory() {
    const auto directories = m_container.read(appDirectoriesProvider);
    // Until the directories are known a click has no effect. fromLocalFile() turns the plain path
    // into the file URL the launcher needs.
    if (const auto* record = directories.valueOrNull())
        UriUtils::tryLaunch(*m_container.read(urlLauncherProvider), QUrl::fromLocalFile(record->workingDir));
}

} // namespace zelno

#include "moc_about_page.cpp"
