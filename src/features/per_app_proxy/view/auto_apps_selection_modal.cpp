/*
 * Builds the sheet that turns automatic app selection on and off for one list, sets how often it
 * repeats, runs it at once or takes back forced deselections. The controls start notifier actions
 * or store preferences, and refresh redraws the sheet from the providers when one of them changes.
 * A stored region serves as the on state. The actions run through appProxyLoadingProvider, so the
 * busy bar and the disabled buttons follow from the same refresh. unfold shows or hides the
 * interval section, animated after the first time.
 */
#include "features/per_app_proxy/view/auto_apps_selection_modal.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences.h"
#include "core/utils/detach.h"
#include "features/common/model/setting_dialog_rules.h"
#include "features/per_app_proxy/notifier/app_proxy_loading.h"
#include "features/per_app_proxy/notifier/per_app_proxy.h"
#include "ui/cross_fade_stack.h"
#include "ui/slider_keys.h"
#include "ui/slider_value_bubble.h"
#include "ui/text_binding.h"
#include "ui/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zelno {

namespace {

constexpr int kFoldMs = 300;

} // namespace

// Widgets made without a parent are adopted through the layouts put on this sheet. m_fold is given
// m_section, so m_section must be declared before it, since members are initialised in order of
// declaration.
AutoAppsSelectionModal::AutoAppsSelectionModal(ProviderContainer& container, AppProxyMode mode,
                                               std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_mode(mode)
    , m_close(std::move(close))
    , m_title(new QLabel)
    , m_busy(new QProgressBar)
    , m_switch(new ToggleSwitch)
    , m_end(new CrossFadeStack)
    , m_section(new QWidget)
    , m_intervalTitle(new QLabel)
    , m_intervalValue(new QLabel)
    , m_slider(new QSlider(Qt::Horizontal))
    , m_performNow(new QPushButton)
    , m_resetToDefault(new QPushButton)
    , m_fold(new QPropertyAnimation(m_section, "maximumHeight", this)) {
    setObjectName(QStringLiteral("autoAppsSelectionModal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    m_title->setProperty("role", QStringLiteral("title"));
    header->addWidget(m_title, 1);
    m_busy->setObjectName(QStringLiteral("autoSelectionBusy"));
    // A range of 0 to 0 turns the bar into Qt's busy indicator, which shows no progress value.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(32, 4);
    m_switch->setObjectName(QStringLiteral("autoSelectionSwitch"));
    m_end->setObjectName(QStringLiteral("autoSelectionState"));
    m_end->addWidget(m_switch);
    m_end->addWidget(m_busy);
    header->addWidget(m_end);
    column->addLayout(header);

    auto* section = new QVBoxLayout(m_section);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    auto* divider = new QFrame;
    divider->setProperty("role", QStringLiteral("divider"));
    section->addWidget(divider);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_intervalTitle, 1);
    m_intervalValue->setObjectName(QStringLiteral("autoSelectionInterval"));
    intervalRow->addWidget(m_intervalValue);
    section->addLayout(intervalRow);
    m_slider->setObjectName(QStringLiteral("autoSelectionIntervalSlider"));
    m_slider->setRange(0, kDivisions);
    m_slider->setPageStep(1);
    SliderKeys::install(m_slider, SliderKeys::Up::movesBack);
    m_bubble = SliderValueBubble::attach(m_slider);
    section->addWidget(m_slider);
    auto* buttons = new QHBoxLayout;
    m_performNow->setObjectName(QStringLiteral("autoSelectionPerformNow"));
    m_performNow->setProperty("variant", QStringLiteral("filled"));
    m_resetToDefault->setObjectName(QStringLiteral("autoSelectionResetToDefault"));
    m_resetToDefault->setProperty("variant", QStringLiteral("tonal"));
    buttons->addWidget(m_performNow, 1);
    buttons->addWidget(m_resetToDefault, 1);
    section->addLayout(buttons);
    column->addWidget(m_section);
    column->addStretch(1);
    m_fold->setDuration(kFoldMs);
    m_fold->setEasingCurve(QEasingCurve::InOutCubic);
    // A maximum height left at the animation's end value would cap the section if its contents
    // later grew, so unfolding lifts it. After folding, the section is hidden so that it no longer
    // takes part in the layout.
    connect(m_fold, &QPropertyAnimation::finished, this, [this] {
        if (m_shownOn == false)
            m_section->setVisible(false);
        else
            m_section->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            applyNow();
        else
            detach(switchOff(), QStringLiteral("switching the automatic selection off"),
                   Logger::forType<AutoAppsSelectionModal>());
    });
    // Every position is stored as it stands, a fraction of a day included; the label rounds it.
    connect(m_slider, &QSlider::valueChanged, this, [this](int stop) {
        const double days = SettingDialogRules::sliderValue(kFewestDays, kMostDays, kDivisions, stop);
        if (days == m_container.read(Preferences::autoAppsSelectionUpdateInterval))
            return;
        detach(m_container.notifier(Preferences::autoAppsSelectionUpdateInterval).update(days),
               QStringLiteral("storing the automatic selection's interval"), Logger::forType<AutoAppsSelectionModal>());
    });
    connect(m_performNow, &QPushButton::clicked, this, [this] { applyNow(); });
    connect(m_resetToDefault, &QPushButton::clicked, this, [this] {
        // The lambda captures the container and the mode, not the sheet: the action may still be
        // running when the sheet is destroyed.
        ProviderContainer* container = &m_container;
        const AppProxyMode mode = m_mode;
        auto reverting = container->notifier(appProxyLoadingProvider).doAsync<void>([container, mode] {
            return container->notifier(perAppProxyProvider(std::optional(mode))).revertForceDeselection();
        });
        detach(std::move(reverting), QStringLiteral("undoing the deselections of automatic entries"),
               Logger::forType<AutoAppsSelectionModal>());
    });

    const auto changed = [this](const auto*, const auto&) { refresh(); };
    m_loading = container.listen(appProxyLoadingProvider, changed);
    m_region = container.listen(Preferences::autoAppsSelectionRegion, changed);
    m_interval = container.listen(Preferences::autoAppsSelectionUpdateInterval, changed);
    // The list's notifier lives while the sheet acts on it.
    m_selection = container.listen(perAppProxyProvider(std::optional(mode)), [](const auto*, const auto&) {});
    m_translations = bindTexts(container, [this](const Translations&) { refresh(); });
}

void AutoAppsSelectionModal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the automatic start belongs to the
    // first one.
    if (m_started)
        return;
    m_started = true;
    // With no region stored, opening the sheet starts a selection by itself. The zero timer lets
    // the show event finish first, and `this` as its context drops the call if the sheet is gone
    // by then.
    if (!m_container.read(Preferences::autoAppsSelectionRegion))
        QTimer::singleShot(0, this, [this] { applyNow(); });
}

void AutoAppsSelectionModal::applyNow() {
    ProviderContainer* container = &m_container;
    const AppProxyMode mode = m_mode;
    auto applying = container->notifier(appProxyLoadingProvider).doAsync<bool>([container, mode] {
        return container->notifier(perAppProxyProvider(std::optional(mode))).applyAutoSelection();
    });
    detach(std::move(applying), QStringLiteral("selecting applications automatically"),
           Logger::forType<AutoAppsSelectionModal>());
}

QCoro::Task<> AutoAppsSelectionModal::switchOff() {
    // The sheet can be closed and deleted during the wait, so it is reached through a QPointer
    // afterwards, and m_close is called only if it is still visible. If clearing throws, the lines
    // after the wait are skipped and the sheet stays open.
    const QPointer<AutoAppsSelectionModal> self(this);
    ProviderContainer* container = &m_container;
    const AppProxyMode mode = m_mode;
    auto clearing = container->notifier(appProxyLoadingProvider).doAsync<void>([container, mode] {
        return container->notifier(perAppProxyProvider(std::optional(mode))).clearAutoSelected();
    });
    co_await std::move(clearing);
    if (self && self->isVisible() && self->m_close)
        self->m_close();
}

void AutoAppsSelectionModal::refresh() {
    const auto translations = m_container.read(translationsProvider);
    // Null until the translations have loaded: the state is shown all the same, and the texts
    // follow when bindTexts calls again.
    const auto* t = translations.valueOrNull();
    const bool busy = m_container.read(appProxyLoadingProvider);
    const bool on = m_container.read(Preferences::autoAppsSelectionRegion).has_value();
    const double days = m_container.read(Preferences::autoAppsSelectionUpdateInterval);
    m_end->setCurrentWidget(busy ? static_cast<QWidget*>(m_busy) : m_switch);
    // The switch shows the stored region, not the click. After a first selection that fails, no
    // region is stored, and the refresh at the end of loading sets it back to off.
    m_switch->showState(on);
    m_performNow->setEnabled(!busy);
    m_resetToDefault->setEnabled(!busy);
    {
        // Without the blocker, setValue could emit valueChanged, and an interval lying between two
        // stops would be overwritten by the value of the stop shown.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(SettingDialogRules::sliderStop(kFewestDays, kMostDays, kDivisions, days));
    }
    m_bubble->setText(QString::number(std::llround(days)));
    if (t) {
        const auto& texts = (*t)->pages.settings.routing.generalOptions.perAppProxy.autoSelection;
        m_title->setText(texts.title());
        m_switch->setAccessibleName(texts.title());
        m_intervalTitle->setText(texts.autoUpdateInterval());
        m_slider->setAccessibleName(texts.autoUpdateInterval());
        m_intervalValue->setText((*t)->common.interval.day(std::llround(days)));
        m_performNow->setText(texts.performNow());
        m_resetToDefault->setText(texts.resetToDefault());
    }
    // m_shownOn is empty until unfold has run once, so the first state appears without animation.
    unfold(on, m_shownOn.has_value());
}

void AutoAppsSelectionModal::unfold(bool on, bool animated) {
    // refresh also runs for changes that leave `on` alone; returning here keeps a running
    // animation from starting over.
    if (m_shownOn == on)
        return;
    m_shownOn = on;
    m_fold->stop();
    if (!animated) {
        m_section->setVisible(on);
        return;
    }
    const int full = m_section->sizeHint().height();
    m_section->setVisible(true);
    // Folding starts from the present height, so reversing a half-open section does not jump: at
    // 60 of 120 pixels it goes from 60 to 0. Unfolding starts at 0.
    m_fold->setStartValue(on ? 0 : m_section->height());
    m_fold->setEndValue(on ? full : 0);
    m_fold->start();
}

} // namespace zelno

#include "moc_auto_apps_selection_modal.cpp"
