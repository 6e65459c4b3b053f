#pragma once

#include "fakes/shell_fixture.h"
#include "features/proxy/model/proxy_group.h"
#include "ui/theme/app_theme_mode.h"

#include <QWidget>

namespace zelno::test {

// Views of the monitoring pages over a preference store, with the app's theme applied. Screenshots go to the folder
// named by ZELNO_SHOTS_DIR, when set.
class MonitoringViewFixture : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    void applyTheme(AppThemeMode mode);
    // Loads the texts, applies the dark theme and shows `widget` at 1000 by 700.
    void present(QWidget& widget);
    // The texts and the dark theme, before a view is made.
    void prepareView();
    // Lets layouts, animations and queued work settle.
    static void settle(int milliseconds = 50);
    static bool wantsShots();
    static void shoot(QWidget& widget, const QString& name);

    // A group of `count` outbounds with display tags, types, countries, delays across the colour bands and some
    // traffic; the first is a group item.
    static qcore::OutboundGroup largeGroup(int count);
};

} // namespace zelno::test
