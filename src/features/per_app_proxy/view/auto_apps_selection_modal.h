#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/utils/region.h"
#include "features/per_app_proxy/model/per_app_list.h"
#include "state/providers.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QSlider;

namespace zelno {

class CrossFadeStack;
class SliderValueBubble;
class ToggleSwitch;
class Translations;

// The automatic selection of one per-app list: switched on and off, renewed every so many days, run now or its
// deselections undone. Opened while off, it starts a selection at once. `close` closes the sheet; switching off
// closes it once the automatic entries are cleared.
class AutoAppsSelectionModal final : public QWidget {
    Q_OBJECT

public:
    // The slider's eight stops run from 1 to 7 days in sevenths of six days.
    static constexpr double kFewestDays = 1;
    static constexpr double kMostDays = 7;
    static constexpr int kDivisions = 7;

    AutoAppsSelectionModal(ProviderContainer& container, AppProxyMode mode, std::function<void()> close,
                           QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // The interval section comes into view while on and leaves it while off.
    void unfold(bool on, bool animated);
    void applyNow();
    QCoro::Task<> switchOff();

    ProviderContainer& m_container;
    const AppProxyMode m_mode;
    std::function<void()> m_close;
    QLabel* m_title;
    QProgressBar* m_busy;
    ToggleSwitch* m_switch;
    // The switch, or the progress bar in its place while busy.
    CrossFadeStack* m_end;
    QWidget* m_section;
    QLabel* m_intervalTitle;
    QLabel* m_intervalValue;
    QSlider* m_slider;
    SliderValueBubble* m_bubble;
    QPushButton* m_performNow;
    QPushButton* m_resetToDefault;
    QPropertyAnimation* m_fold;
    std::optional<bool> m_shownOn;
    bool m_started = false;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<bool> m_loading;
    ProviderSubscription<std::optional<Region>> m_region;
    ProviderSubscription<double> m_interval;
    ProviderSubscription<AsyncValue<PerAppSelection>> m_selection;
};

} // namespace zelno
