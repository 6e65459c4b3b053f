#pragma once

#include "app/shell/composition.h"

namespace zelno {

// Makes the page of a route from the composition's table; a route without a page there shows its title on an empty
// page.
class PageFactory final {
public:
    PageFactory() = delete;

    static QWidget* create(const Composition& composition, const RouteMatch& match, ProviderContainer& container,
                           std::function<void()> goBack);
    // The catalogue key of a route's title.
    static QString titleKey(const QString& routeName);
};

} // namespace zelno
