#pragma once

#include "features/common/view/adaptive_menu_item.h"
#include "features/profile/model/profile_entity.h"

#include <QPoint>
#include <vector>

class QMenu;
class QWidget;

namespace zelno {

class Translations;

// What a profile's menu entries start.
struct ProfileMenuActions {
    MenuAction<void> update;
    MenuAction<void> copyLink;
    MenuAction<void> showQr;
    MenuAction<void> copyJson;
    MenuAction<void> edit;
    MenuAction<void> remove;
};

// The entries of a profile's menu, in order: update (remote only), share with its three entries (the two link ones
// remote only), edit, delete.
std::vector<AdaptiveMenuItem<>> profileMenuItems(const ProfileEntity& profile, const Translations& t,
                                                 const ProfileMenuActions& actions);

// Opens `items` as a pop-up menu whose top corner on the side the reading starts is at `globalPosition`, so that it
// opens away from that side; the menu deletes itself when it closes.
QMenu* popUpMenu(const std::vector<AdaptiveMenuItem<>>& items, const QPoint& globalPosition, QWidget* parent);

} // namespace zelno
