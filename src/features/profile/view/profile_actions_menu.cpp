/*
 * Builds a profile's menu entries as plain data and, separately, turns a list of entries into a
 * QMenu on screen. profileMenuItems joins titles and icons to the caller's callbacks; popUpMenu
 * creates the menu and lets addItems fill it.
 */
#include "features/profile/view/profile_actions_menu.h"

#include "core/localization/translations.h"

#include <QMenu>

namespace zelno {

std::vector<AdaptiveMenuItem<>> profileMenuItems(const ProfileEntity& profile, const Translations& t,
                                                 const ProfileMenuActions& actions) {
    const bool remote = profile.remote() != nullptr;
    std::vector<AdaptiveMenuItem<>> items;
    if (remote)
        items.push_back({.title = t.common.update(), .leadingIcon = Icon::update, .action = actions.update});
    std::vector<AdaptiveMenuItem<>> share;
    if (remote) {
        share.push_back({.title = t.pages.profiles.share.urlToClipboard(), .action = actions.copyLink});
        share.push_back({.title = t.pages.profiles.share.showUrlQr(), .action = actions.showQr});
    }
    // Added for local profiles too, so the share submenu is never empty.
    share.push_back({.title = t.pages.profiles.share.jsonToClipboard(), .action = actions.copyJson});
    items.push_back({.title = t.common.share(), .leadingIcon = Icon::share, .subItems = std::move(share)});
    items.push_back({.title = t.common.edit(), .leadingIcon = Icon::edit, .action = actions.edit});
    items.push_back({.title = t.common.delete_(), .leadingIcon = Icon::deleteForever, .action = actions.remove});
    return items;
}

namespace {

// Calls itself for nested entries, so submenus may go to any depth.
void addItems(QMenu* menu, const std::vector<AdaptiveMenuItem<>>& items) {
    const QColor colour = menu->palette().color(QPalette::Text);
    for (const AdaptiveMenuItem<>& item : items) {
        const QIcon icon = item.leadingIcon ? Icons::icon(*item.leadingIcon, colour) : QIcon();
        // An entry with subentries only opens them; its own action is not connected.
        if (!item.subItems.empty()) {
            QMenu* sub = menu->addMenu(icon, item.title);
            addItems(sub, item.subItems);
        } else {
            QAction* action = menu->addAction(icon, item.title);
            // The connection keeps a copy of the callback, so `items` need not outlive this call.
            if (item.action)
                QObject::connect(action, &QAction::triggered, menu, [run = item.action] { run(); });
        }
        if (item.separatorAfter)
            menu->addSeparator();
    }
}

} // namespace

QMenu* popUpMenu(const std::vector<AdaptiveMenuItem<>>& items, const QPoint& globalPosition, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The returned pointer is valid only until the menu closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addItems(menu, items);
    // popup returns at once. Right to left, a 180-pixel menu asked for at x 500 is placed at 320,
    // so its right edge meets the point.
    menu->popup(menu->isRightToLeft() ? globalPosition - QPoint(menu->sizeHint().width(), 0) : globalPosition);
    return menu;
}

} // namespace zelno
