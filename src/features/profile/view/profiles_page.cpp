#include "features/profile/view/profiles_page.h"

#include "core/localization/translations.h"
#include "features/common/notifier/bottom_sheets_notifier.h"
#include "features/common/notifier/dialog_notifier.h"
#include "features/common/notifier/navigation.h"
#include "features/profile/notifier/active_profile.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/profile/view/profile_tile_delegate.h"
#include "features/profile/view/profiles_list.h"
#include "ui/theme/icons.h"

#include <QEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Room below the last tile for the floating button.
constexpr int kRoomBelowList = 84;
constexpr int kAddButtonMargin = 16;

QToolButton* appBarButton(Icon icon, const QColor& colour) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::icon(icon, colour));
    return button;
}

} // namespace

ProfilesPage::ProfilesPage(ProviderContainer& container, QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.profiles.title"), false, parent)
    , m_container(container)
    , m_list(new ProfilesList(container, body())) {
    const QColor iconColour = palette().color(QPalette::WindowText);
    m_update = appBarButton(Icon::update, iconColour);
    m_update->setObjectName(QStringLiteral("updateSubscriptionsButton"));
    m_sort = appBarButton(Icon::sort, iconColour);
    m_sort->setObjectName(QStringLiteral("sortProfilesButton"));
    addAppBarAction(m_update);
    addAppBarAction(m_sort);
    connect(m_update, &QToolButton::clicked, this,
            [this] { m_container.notifier(foregroundProfilesUpdateNotifierProvider).trigger(); });
    connect(m_sort, &QToolButton::clicked, this,
            [this] { m_container.notifier(dialogNotifierProvider).showSortProfiles(); });

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(16, 8, 16, 0);
    layout->addWidget(m_list);
    m_list->delegate()->setTrailingRoom(kRoomBelowList);
    connect(m_list, &ProfilesList::selectionStarted, this,
            [this] { m_container.read(navigationProvider)->go(RouteId::home); });

    m_add = new QPushButton(body());
    m_add->setObjectName(QStringLiteral("addProfileButton"));
    m_add->setProperty("variant", QStringLiteral("filled"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setIcon(Icons::icon(Icon::add, palette().color(QPalette::HighlightedText)));
    m_add->setIconSize(QSize(22, 22));
    m_add->setMinimumHeight(56);
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_container.notifier(bottomSheetsNotifierProvider).showAddProfile(); });
    body()->installEventFilter(this);

    m_hasAnyProfile = container.listen(
        hasAnyProfileProvider,
        [this](const auto*, const AsyncValue<bool>& next) {
            if (next.isData() && !*next.valueOrNull())
                m_container.read(navigationProvider)->go(RouteId::home);
        },
        true);
}

void ProfilesPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    m_update->setToolTip(t.pages.profiles.updateSubscriptions());
    m_update->setAccessibleName(t.pages.profiles.updateSubscriptions());
    m_sort->setToolTip(t.common.sort());
    m_sort->setAccessibleName(t.common.sort());
    m_add->setText(t.pages.profiles.add());
    m_add->adjustSize();
    placeAddButton();
}

bool ProfilesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body() && event->type() == QEvent::Resize)
        placeAddButton();
    return TitlePage::eventFilter(watched, event);
}

void ProfilesPage::placeAddButton() {
    const QSize size = m_add->sizeHint().expandedTo(QSize(0, 56));
    const int x =
        layoutDirection() == Qt::RightToLeft ? kAddButtonMargin : body()->width() - size.width() - kAddButtonMargin;
    m_add->setGeometry(QRect(QPoint(x, body()->height() - size.height() - kAddButtonMargin), size));
    m_add->raise();
}

} // namespace zelno
