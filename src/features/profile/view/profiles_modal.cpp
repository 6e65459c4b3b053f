/*
 * Puts the profiles list and two buttons in a column and ties them to the sheet around it. The
 * buttons hand their work to notifiers, while a started selection or an emptied list closes the
 * sheet. A filter on the list's viewport shares the wheel between resizing the sheet and scrolling
 * the list.
 */
#include "features/profile/view/profiles_modal.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/data/dialog_request.h"
#include "features/common/view/widget_dialog_host.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/profile/view/profiles_list.h"
#include "ui/modal_overlay.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zelno {

namespace {

QPushButton* filledButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setProperty("variant", QStringLiteral("filled"));
    button->setCursor(Qt::PointingHandCursor);
    // Maximum keeps a button from growing past its text, so the stretches on both sides can centre
    // the pair.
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
    // Hides the bar but not the scrolling; its value still tells eventFilter() whether the list is
    // at its top.
    m_list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->view()->viewport()->installEventFilter(this);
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

    m_translations = bindTexts(container, [this](const Translations& t) { retranslate(t); });
}

void ProfilesModal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_extentsSet)
        return;
    // The overlay is looked up on show, when the widget has its place in the window. The flag is
    // set once one is found, so a show without an overlay tries again, and a later show leaves a
    // sheet the user has resized alone.
    if (ModalOverlay* overlay = enclosingOverlay(this)) {
        m_extentsSet = true;
        overlay->setSheetExtents(initialExtent, maximumExtent);
    }
}

// Turning the wheel one usual notch towards the user gives an angle of -120, so `pixels` is 60 and
// the sheet grows; the other way gives -60 and shrinks it. The list does not get the event unless
// growSheetBy() returns the very amount it was given. With the sheet at its limit, or the list
// scrolled down on the way back, the list scrolls as usual.
bool ProfilesModal::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_list->view()->viewport() || event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    ModalOverlay* overlay = enclosingOverlay(this);
    if (!overlay)
        return false;
    // The sheet's own scrolling: up the page it grows first; back down, it shrinks once the list is at its top.
    const int pixels = -static_cast<QWheelEvent*>(event)->angleDelta().y() / 2;
    const bool listAtTop = m_list->view()->verticalScrollBar()->value() == 0;
    if (pixels > 0 && overlay->sheetExtent() < maximumExtent)
        return overlay->growSheetBy(pixels) != pixels;
    if (pixels < 0 && listAtTop && overlay->sheetExtent() > initialExtent)
        return overlay->growSheetBy(pixels) != pixels;
    return false;
}

void ProfilesModal::retranslate(const Translations& t) {
    m_sort->setText(t.common.sort());
    m_update->setText(t.pages.profiles.updateSubscriptions());
}

void ProfilesModal::close() {
    // Closes the overlay around the widget, where QWidget::close() would act on this widget alone.
    closeEnclosingOverlay(this);
}

} // namespace zelno

#include "moc_profiles_modal.cpp"
