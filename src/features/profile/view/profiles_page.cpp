/*
 * Lays out the profiles list as a full page, with two app bar buttons and a floating one over the
 * list. The buttons pass requests to notifiers and do no work themselves. The page leaves for home
 * in two cases: when a selection starts, without waiting for it to finish, and when the provider
 * reports that no profile is left.
 */
#include "features/profile/view/profiles_page.h"

#include "core/localization/translations.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/common/notifier/navigation.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/profile/view/profile_tile_delegate.h"
#include "features/profile/view/profiles_list.h"
#include "ui/app_bar_button.h"
#include "ui/floating_action_button.h"

#include <QVBoxLayout>

namespace zelno {

namespace {

// Room below the last tile for the floating button.
constexpr int kRoomBelowList = 84;

} // namespace

ProfilesPage::ProfilesPage(ProviderContainer& container, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.profiles.title"), false, parent)
    , m_container(container)
    , m_list(new ProfilesList(container, body())) {
    m_update = new AppBarButton(QStringLiteral("updateSubscriptionsButton"));
    m_update->setGlyph(Icon::update);
    m_sort = new AppBarButton(QStringLiteral("sortProfilesButton"));
    m_sort->setGlyph(Icon::sort);
    addAppBarAction(m_update);
    addAppBarAction(m_sort);
    connect(m_update, &QToolButton::clicked, this,
            [this] { m_container.notifier(foregroundProfilesUpdateNotifierProvider).trigger(); });
    connect(m_sort, &QToolButton::clicked, this,
            [this] { m_container.notifier(dialogNotifierProvider).showSortProfiles(); });

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(m_list);
    // Makes the last row 84 taller, so its card can be scrolled clear of the floating button.
    m_list->delegate()->setTrailingRoom(kRoomBelowList);
    connect(m_list, &ProfilesList::selectionStarted, this,
            [this] { m_container.read(navigationProvider)->go(RouteId::home); });

    // A child of the body but not part of its layout. Being created after the list, it is stacked
    // above it.
    m_add = new FloatingActionButton(QStringLiteral("addProfileButton"), body());
    m_add->setIcon(Icons::icon(Icon::add, this, QPalette::HighlightedText));
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_container.notifier(bottomSheetsNotifierProvider).showAddProfile(); });

    m_hasAnyProfile = container.listen(
        hasAnyProfileProvider,
        [this](const auto*, const AsyncValue<bool>& next) {
            // Just a settled "no" leads home; while the answer is loading or has failed, the page
            // stays.
            if (next.isData() && !*next.valueOrNull())
                m_container.read(navigationProvider)->go(RouteId::home);
        },
        true);
}

// Uses the three buttons, so it must not run before the constructor has made them.
void ProfilesPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    m_update->setToolTip(t.pages.profiles.updateSubscriptions());
    m_update->setAccessibleName(t.pages.profiles.updateSubscriptions());
    m_sort->setToolTip(t.common.sort());
    m_sort->setAccessibleName(t.common.sort());
    m_add->setText(t.pages.profiles.add());
    // Placed again after the text is set, since a new text can change the button's width.
    m_add->place();
}

} // namespace zelno

#include "moc_profiles_page.cpp"
