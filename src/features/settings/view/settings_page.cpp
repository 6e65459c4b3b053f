/*
 * Shows the list of settings sections and the app bar menu for import, export and reset. Two
 * things trigger a rebuild: a change in whether any profile exists redoes the section rows, and
 * new texts redo both the menu and the rows through retranslate(). Rows and menu are thrown away
 * and made anew rather than updated, so no old text or outdated section is left behind. A click on
 * a row passes the section's route to the `go` callback, and a menu entry runs its action
 * detached.
 */
#include "features/settings/view/settings_page.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/common/view/adaptive_menu.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/model/settings_section.h"
#include "features/settings/notifier/setting_tile_actions.h"
#include "features/settings/view/setting_icons.h"
#include "ui/app_bar_button.h"
#include "ui/glyph_label.h"
#include "ui/list_tile.h"
#include "ui/theme/icons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// There is no default case, so a compiler can warn when a new section has no icon. The return
// after the switch covers a value outside the enumerators.
Icon iconOf(SettingsSectionId id) {
    switch (id) {
    case SettingsSectionId::general:
        return SettingIcon::layers;
    case SettingsSectionId::chain:
        return SettingIcon::webhook;
    case SettingsSectionId::routing:
        return SettingIcon::route;
    case SettingsSectionId::dns:
        return SettingIcon::dns;
    case SettingsSectionId::inbound:
        return SettingIcon::input;
    case SettingsSectionId::tlsTricks:
        return SettingIcon::contentCut;
    case SettingsSectionId::logs:
        return Icon::document;
    case SettingsSectionId::about:
        return Icon::info;
    }
    return Icon::settings;
}

} // namespace

SettingsPage::SettingsPage(ProviderContainer& container, bool isMobile, Go go, bool canGoBack, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("pages.settings.title"), canGoBack, parent)
    , m_container(container)
    , m_isMobile(isMobile)
    , m_go(std::move(go)) {
    setObjectName(QStringLiteral("settingsPage"));
    m_hasAnyProfile = container.listen(hasAnyProfileProvider, [this](const auto*, const auto&) { showSections(); });
    // Fills the page at once if the texts are already loaded. The base constructor cannot do this,
    // because a call made while it runs does not reach this class's retranslate().
    const auto translations = container.read(translationsProvider);
    if (const auto* t = translations.valueOrNull())
        retranslate(**t);
}

void SettingsPage::retranslate(const Translations& t) {
    SettingsListPage::retranslate(t);
    buildMenu(t);
    showSections();
}

void SettingsPage::buildMenu(const Translations& t) {
    // The actions outlive this function, so they capture the container pointer by value and do not
    // depend on the page.
    ProviderContainer* scope = &m_container;
    const auto item = [scope](QString title, Icon icon, SettingsMenuAction action, bool dividerAfter = false) {
        return AdaptiveMenuItem<>{
            .title = std::move(title),
            .leadingIcon = icon,
            .separatorAfter = dividerAfter,
            .action =
                [scope, action] {
                    detach(SettingTileActions::runMenuAction(*scope, action),
                           QStringLiteral("running a settings menu entry"), Logger::forType<SettingsPage>());
                },
        };
    };
    const auto& options = t.pages.settings.options;
    // The separator after the second export entry divides the anonymous exports from the full
    // ones.
    std::vector<AdaptiveMenuItem<>> items{
        {.title = t.common.import_(),
         .leadingIcon = Icon::download,
         .subItems = {item(options.import_.clipboard(), Icon::contentPaste, SettingsMenuAction::importFromClipboard),
                      item(options.import_.file(), Icon::insertDriveFile, SettingsMenuAction::importFromFile)}},
        {.title = t.common.export_(),
         .leadingIcon = Icon::share,
         .separatorAfter = true,
         .subItems = {item(options.export_.anonymousToClipboard(), Icon::contentPaste,
                           SettingsMenuAction::exportAnonymousToClipboard),
                      item(options.export_.anonymousToFile(), Icon::insertDriveFile,
                           SettingsMenuAction::exportAnonymousToFile, true),
                      item(options.export_.allToClipboard(), Icon::contentPaste,
                           SettingsMenuAction::exportAllToClipboard),
                      item(options.export_.allToFile(), Icon::insertDriveFile, SettingsMenuAction::exportAllToFile)}},
        item(options.reset(), Icon::history, SettingsMenuAction::reset),
    };
    // The old menu holds texts of the previous language and is removed before its successor is
    // added, so the app bar never shows two.
    delete m_menu;
    const QString accessibleName = t.pages.settings.title();
    // The accessible name is captured as a copy, because the builder may run after `t` is gone.
    // The click handler likewise keeps its own copy of `toggle`.
    m_menu = new AdaptiveMenu(items, [accessibleName, this](std::function<void()> toggle) {
        auto* button = new AppBarButton(QStringLiteral("settingsMenuButton"));
        button->setAccessibleName(accessibleName);
        button->setGlyph(Icon::moreVert);
        QObject::connect(button, &QToolButton::clicked, button, [toggle] { toggle(); });
        return button;
    });
    addAppBarAction(m_menu);
}

// Without texts it returns before touching the rows, so those already shown stay as they are.
void SettingsPage::showSections() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    for (ListTile* row : m_rows)
        delete row;
    // The pointers now dangle. Without this the next run would delete the same rows again.
    m_rows.clear();
    const auto hasAnyProfile = m_container.read(hasAnyProfileProvider);
    // Counts as no profile while the answer is still loading or has no value. When it arrives, the
    // subscription made in the constructor runs this again.
    const bool anyProfile = hasAnyProfile.valueOrNull() && *hasAnyProfile.valueOrNull();
    for (const SettingsSection& section : settingsSections(anyProfile, m_isMobile)) {
        auto* row = new ListTile(iconOf(section.id), list());
        row->setObjectName(section.route + QStringLiteral("Section"));
        row->setTitle(section.title(**t));
        row->setAccessibleName(row->title());
        // The subtitle is optional, and a section without one leaves it unset.
        if (const auto subtitle = section.subtitle(**t))
            row->setSubtitle(*subtitle);
        row->setTrailing(new GlyphLabel(Icon::chevronRight, 24, row, QPalette::WindowText));
        // The route is copied into the handler, which lives as long as the row and so outlasts the
        // loop variable.
        connect(row, &QAbstractButton::clicked, this, [this, route = section.route] { m_go(route); });
        add(row);
        m_rows.push_back(row);
    }
}

} // namespace zelno

#include "moc_settings_page.cpp"
