#pragma once

#include "core/logger/logger.h"
#include "qcore.pb.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace zelno {

class StatsCard;
class Translations;

// The traffic block at the foot of the desktop rail: a show more / show less toggle, kept in its preference, over
// either one card (download rate and total) or two (live rates and totals, each up and down). Zeros while not
// connected.
class SideBarStatsOverview final : public QWidget {
    Q_OBJECT

public:
    explicit SideBarStatsOverview(ProviderContainer& container, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    StatsCard* trafficCard() const { return m_traffic; }
    // The expanded cards; none until the expanded layout is first shown.
    StatsCard* liveCard() const { return m_live; }
    StatsCard* totalCard() const { return m_total; }
    QToolButton* toggle() const { return m_toggle; }

private:
    void retranslate(const Translations& t);
    void showFigures(const qcore::SystemInfo& info);
    void showExpanded(bool expanded, bool animate);
    void makeExpandedPage();
    void paintChevron(double degrees);

    ProviderContainer& m_container;
    bool m_expanded = false;
    QToolButton* m_toggle;
    QStackedWidget* m_pages;
    StatsCard* m_traffic;
    StatsCard* m_live = nullptr;
    StatsCard* m_total = nullptr;
    qcore::SystemInfo m_figures;
    QVariantAnimation* m_turn;
    TextBinding m_translations;
    ProviderSubscription<AsyncValue<qcore::SystemInfo>> m_stats;
    ProviderSubscription<bool> m_preference;
    const Logger m_logger = Logger::forType<SideBarStatsOverview>();
};

} // namespace zelno
