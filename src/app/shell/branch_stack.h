#pragma once

#include "app/shell/composition.h"

#include <QStackedWidget>
#include <functional>
#include <map>

namespace zelno {

class ProviderContainer;

// The page stack of one shell branch: the pages of the current route chain, made once and kept by location, so a
// page keeps its state while it stays in the chain. A page comes in with its route's transition: 150 ms forward,
// 100 ms back, sliding from the end side (mirrored right to left).
class BranchStack final : public QStackedWidget {
    Q_OBJECT

public:
    using GoBack = std::function<void()>;

    BranchStack(ProviderContainer& container, const Composition& composition, GoBack goBack, QWidget* parent = nullptr);

    void show(const RouteMatch& match);
    // The page shown for `location`, if it is kept.
    QWidget* pageFor(const QString& location) const;

private:
    void animate(QWidget* page, TransitionType type, bool forward);

    ProviderContainer& m_container;
    const Composition& m_composition;
    GoBack m_goBack;
    std::map<QString, QWidget*> m_pages;
    std::vector<QString> m_chain;
};

} // namespace zelno
