#include "features/profile/view/profiles_modal.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"
#include "features/common/data/dialog_request.h"
#include "features/common/notifier/dialog_notifier.h"
#include "features/common/view/modal_overlay.h"
#include "features/common/view/widget_dialog_host.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/profile/view/profiles_list.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr double kInitialShare = 0.6;

QPushButton* filledButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setProperty("variant", QStringLiteral("filled"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

} // namespace

ProfilesModal::ProfilesModal(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_list(new ProfilesList(container, this))
    , m_sort(filledButton(this))
    , m_update(filledButton(this)) {
    m_list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sort->setObjectName(QStringLiteral("sortProfilesButton"));
    m_update->setObjectName(QStringLiteral("updateSubscriptionsButton"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_sort);
    buttons->addWidget(m_update);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_list, 1);
    column->addLayout(buttons);

    connect(m_sort, &QPushButton::clicked, this,
            [this] { m_container.notifier(dialogNotifierProvider).showSortProfiles(); });
    connect(m_update, &QPushButton::clicked, this,
            [this] { m_container.notifier(foregroundProfilesUpdateNotifierProvider).trigger(); });
    connect(m_list, &ProfilesList::selectionStarted, this, &ProfilesModal::close);
    connect(m_list, &ProfilesList::emptied, this, &ProfilesModal::close);

    m_translations = container.listen(
        translationsProvider,
        [this](const auto*, const AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (next.isData())
                retranslate(**next.valueOrNull());
        },
        true);
}

void ProfilesModal::registerSheet() {
    WidgetDialogHost::setSheetContent(SheetRequest(sheet::ProfilesOverview{}).index(),
                                      [](const SheetRequest&, ProviderContainer& container) {
                                          return static_cast<QWidget*>(new ProfilesModal(container));
                                      });
}

QSize ProfilesModal::sizeHint() const {
    const QWidget* top = window();
    const int available = top && top != this ? top->height() : 800;
    return {400, static_cast<int>(available * kInitialShare)};
}

void ProfilesModal::retranslate(const Translations& t) {
    m_sort->setText(t.common.sort());
    m_update->setText(t.pages.profiles.updateSubscriptions());
}

void ProfilesModal::close() {
    closeEnclosingOverlay(this);
}

} // namespace zelno
