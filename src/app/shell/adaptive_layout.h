#pragma once

#include "app/router/router.h"
#include "app/shell/composition.h"
#include "app/shell/shell_navigation.h"
#include "features/common/model/breakpoint.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QWidget>
#include <functional>

class QStackedWidget;

namespace zelno {

class ArrowKeyNavigator;
class BranchStack;

// The frame of the shell: the navigation (bottom bar, rail or extended rail by layout class) and one page stack per
// branch, showing the router's current branch. Tapping the current destination resets its branch.
class AdaptiveLayout final : public QWidget {
    Q_OBJECT

public:
    AdaptiveLayout(ProviderContainer& container, const Composition& composition, Router& router,
                   Breakpoints layoutClass, QWidget* parent = nullptr);
    ~AdaptiveLayout() override;

    ShellNavigation* navigation() const { return m_navigation; }
    BranchStack* branch(int index) const;
    QWidget* currentPage() const;

    void applyTheme(const ThemeSpec& spec);

private:
    void follow();

    ProviderContainer& m_container;
    Router& m_router;
    ShellNavigation* m_navigation;
    QStackedWidget* m_branches;
    std::vector<BranchStack*> m_stacks;
    ArrowKeyNavigator* m_arrows;
    QMetaObject::Connection m_routerConnection;
    TextBinding m_translations;
};

} // namespace zelno
