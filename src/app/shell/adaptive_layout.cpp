/*
 * Builds the shell for one layout class and keeps it in step with the router. A tap on the
 * navigation only asks the router to switch branch; the page changes when the router emits
 * changed() and follow() reads its current match. Stacks, navigation entries and router branches
 * share one index, so their order must agree. The branch list is read once in the constructor, so
 * the widget fits the table it was built with.
 */
#include "app/shell/adaptive_layout.h"

#include "app/shell/arrow_key_navigator.h"
#include "app/shell/branch_stack.h"
#include "core/localization/locale_preferences.h"
#include "ui/card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace zelno {

namespace {

ShellNavigation::Mode modeOf(Breakpoints layoutClass) {
    switch (layoutClass) {
    case Breakpoints::mobile:
        return ShellNavigation::Mode::bottomBar;
    case Breakpoints::tablet:
        return ShellNavigation::Mode::rail;
    case Breakpoints::desktop:
        return ShellNavigation::Mode::extendedRail;
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return ShellNavigation::Mode::rail;
}

// A card with its title until its feature fills it.
QWidget* titledCard(const QString& name, const QString& text) {
    // The text binding in the constructor finds the card again by this name, so the two must
    // match.
    auto* card = new Card(name);
    card->setMinimumHeight(72);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    auto* label = new QLabel(text, card);
    label->setProperty("role", QStringLiteral("secondary"));
    // Held at the start side: a Latin title would otherwise sit on the left of a right-to-left card.
    layout->addWidget(label, 0, Qt::AlignLeft);
    // Takes up the spare height, so the title stays at the top.
    layout->addStretch(1);
    return card;
}

} // namespace

AdaptiveLayout::AdaptiveLayout(ProviderContainer& container, const Composition& composition, Router& router,
                               Breakpoints layoutClass, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router) {
    setObjectName(QStringLiteral("shell"));
    // A QWidget subclass does not paint its stylesheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const RouteTable& table = router.table();
    m_navigation = new ShellNavigation(modeOf(layoutClass), table.showProfiles(), this);
    m_branches = new QStackedWidget(this);
    m_branches->setObjectName(QStringLiteral("branches"));
    // Adding the stacks in table order makes a position in m_stacks equal to the router's branch
    // index.
    for (const QString& name : table.branches()) {
        // The stack keeps a reference to the router through this callback, so the router must
        // outlive the shell.
        auto* stack = new BranchStack(
            container, composition, [&router] { router.pop(); }, m_branches);
        stack->setObjectName(name);
        m_branches->addWidget(stack);
        m_stacks.push_back(stack);
    }
    const bool mobile = layoutClass == Breakpoints::mobile;
    // The cast gives both arms of the conditional a common type, as the two layout pointers do not
    // convert to each other.
    auto* layout = mobile ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The navigation sits below the pages on mobile and before them otherwise. The pages have
    // stretch 1 and take the remaining space.
    if (mobile) {
        layout->addWidget(m_branches, 1);
        layout->addWidget(m_navigation);
    } else {
        layout->addWidget(m_navigation);
        layout->addWidget(m_branches, 1);
    }
    if (layoutClass == Breakpoints::desktop) {
        auto* footer = new QWidget;
        auto* column = new QVBoxLayout(footer);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // Without a builder in the composition, a card with an empty title stands in; the text
        // binding below fills the title.
        column->addWidget(composition.subscription ? composition.subscription(container)
                                                   : titledCard(QStringLiteral("subscriptionCard"), {}));
        column->addWidget(composition.statistics ? composition.statistics(container)
                                                 : titledCard(QStringLiteral("statsCard"), {}));
        m_navigation->setFooter(footer);
    }
    // With branch 1 showing, a tap on 1 goes to its root, while a tap on 0 returns to where branch
    // 0 was last. Outside the shell the current branch is none and equals no index, so a tap
    // restores the last location.
    connect(m_navigation, &ShellNavigation::tapped, this,
            [this](int index) { m_router.goBranch(index, m_router.currentBranch() == index); });
    // Given as a callback because the current page changes with each navigation.
    m_arrows = new ArrowKeyNavigator(
        m_navigation, [this] { return currentPage(); }, mobile, this);
    m_routerConnection = connect(&router, &Router::changed, this, &AdaptiveLayout::follow);
    m_translations = bindTexts(container, [this](const Translations& t) {
        m_navigation->retranslate(t);
        // Looked up on each language change and skipped when absent: the footer exists only in the
        // desktop layout, and a builder may have supplied another card.
        if (auto* stats = m_navigation->findChild<QFrame*>(QStringLiteral("statsCard")))
            stats->findChild<QLabel*>()->setText(t.components.stats.traffic());
        if (auto* card = m_navigation->findChild<QFrame*>(QStringLiteral("subscriptionCard")))
            card->findChild<QLabel*>()->setText(t.common.appTitle());
    });
    // The router may already have a page, and changed() reports only later moves. The stacks and
    // the navigation must exist by now.
    follow();
}

AdaptiveLayout::~AdaptiveLayout() {
    // QObject would drop the connection only after this class's members are gone; cutting it here
    // keeps a late changed() from calling follow() on them.
    disconnect(m_routerConnection);
}

BranchStack* AdaptiveLayout::branch(int index) const {
    // An index outside the stacks gives null, which follow() checks for.
    return index >= 0 && index < int(m_stacks.size()) ? m_stacks[index] : nullptr;
}

QWidget* AdaptiveLayout::currentPage() const {
    // The cast holds because the constructor adds nothing but BranchStack widgets. With no
    // branches there is no current widget and the result is null.
    auto* stack = static_cast<BranchStack*>(m_branches->currentWidget());
    return stack ? stack->currentWidget() : nullptr;
}

void AdaptiveLayout::applyTheme(const ThemeSpec& spec) {
    m_navigation->applyTheme(spec);
}

void AdaptiveLayout::follow() {
    const auto& match = m_router.current();
    // On the error page or outside the shell the last branch stays as it was.
    if (!match || !match->branch)
        return;
    const int index = *match->branch;
    if (BranchStack* stack = branch(index)) {
        m_branches->setCurrentWidget(stack);
        stack->show(*match);
    }
    // Set from the match and not from the tap, so links and going back move the highlight too.
    m_navigation->setCurrentIndex(index);
}

} // namespace zelno

#include "moc_adaptive_layout.cpp"
