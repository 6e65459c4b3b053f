#pragma once

#include "app/router/route_table.h"

#include <QWidget>
#include <functional>
#include <map>

namespace zelno {

class ProviderContainer;

// Makes the page of a route. A feature registers its page under the route's name; a route without one shows its
// title on an empty page. `goBack` is what the page's back arrow does.
class PageFactory final {
public:
    using Make =
        std::function<QWidget*(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack)>;

    PageFactory() = delete;

    static void set(const QString& routeName, Make make);
    static QWidget* create(const RouteMatch& match, ProviderContainer& container, std::function<void()> goBack);
    // The catalogue key of a route's title.
    static QString titleKey(const QString& routeName);

private:
    static std::map<QString, Make>& makers();
};

} // namespace zelno
