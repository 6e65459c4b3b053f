#include "app/feature_pages.h"

#include "features/about/view/about_page.h"
#include "features/intro/view/intro_page.h"

namespace zelno {

void registerFeaturePages() {
    IntroPage::registerRoute();
    AboutPage::registerRoute();
}

} // namespace zelno
