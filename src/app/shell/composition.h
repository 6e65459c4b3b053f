#pragma once

#include "app/router/route_table.h"
#include "features/common/view/widget_dialog_host.h"

#include <QWidget>
#include <functional>
#include <map>

namespace zelno {

class ProviderContainer;

// What the features give the shell, in tables the app fills in one place: the page of each route (a route without
// one shows its title on an empty page), the content of each dialog and sheet kind and the desktop rail's footer.
struct Composition {
    // `goBack` is what the page's back arrow does.
    using Page =
        std::function<QWidget*(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack)>;
    using Footer = std::function<QWidget*(ProviderContainer& container)>;

    std::map<RouteId, Page> pages{};
    DialogContents dialogs{};
    WidgetDialogHost::SheetContents sheets{};
    // The subscription card and the statistics at the foot of the desktop rail.
    Footer subscription{};
    Footer statistics{};
};

} // namespace zelno
