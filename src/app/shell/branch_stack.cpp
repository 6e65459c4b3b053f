/*
 * Shows the last page of a route chain and animates the change to it. show gets that page from
 * PageFactory unless it is already kept, switches to it, drops the pages outside the new chain and
 * then calls animate. The stored chain is what the next call measures its direction against, so it
 * is replaced last.
 */
#include "app/shell/branch_stack.h"

#include "app/shell/page_factory.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace zelno {

namespace {

constexpr int forwardMs = 150;
constexpr int reverseMs = 100;

} // namespace

BranchStack::BranchStack(ProviderContainer& container, const Composition& composition, GoBack goBack, QWidget* parent)
    : QStackedWidget(parent)
    , m_container(container)
    , m_composition(composition)
    , m_goBack(std::move(goBack)) {}

QWidget* BranchStack::pageFor(const QString& location) const {
    const auto found = m_pages.find(location);
    return found == m_pages.end() ? nullptr : found->second;
}

// The chain must not be empty, since its last location is read unchecked. Only that last page is
// made here; a parent that was skipped gets its page when it is shown itself.
void BranchStack::show(const RouteMatch& match) {
    std::vector<QString> chain;
    for (const MatchedRoute& route : match.chain)
        chain.push_back(route.location);
    const QString& leaf = chain.back();
    QWidget* page = pageFor(leaf);
    if (!page) {
        page = PageFactory::create(m_composition, match, m_container, m_goBack);
        m_pages[leaf] = page;
        addWidget(page);
    }
    // An equally long chain counts as forward: 1 to 2 routes and 2 to another 2 are forward, 2 to
    // 1 is back.
    const bool forward = chain.size() >= m_chain.size();
    // Read after addWidget, which makes the first page of an empty stack current at once, so that
    // page appears without animation.
    const bool changed = currentWidget() != page;
    setCurrentWidget(page);
    // Pages that left the chain are done with.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (std::find(chain.begin(), chain.end(), it->first) == chain.end()) {
            removeWidget(it->second);
            // Deleted later, as the switch can start in a signal of this very page, such as its
            // back arrow.
            it->second->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    const auto transition =
        forward ? match.leaf().transition : (m_chain.empty() ? std::nullopt : std::optional(TransitionType::slide));
    if (changed && transition && isVisible())
        animate(page, *transition, forward);
    m_chain = std::move(chain);
}

void BranchStack::animate(QWidget* page, TransitionType type, bool forward) {
    const int duration = forward ? forwardMs : reverseMs;
    if (type == TransitionType::fade) {
        auto* effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", page);
        fade->setDuration(duration);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // From one full width towards the end side; the end side is the left in right-to-left layouts.
    const int endSide = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    // At a width of 400, left to right, forward runs from 400 to 0 and back from -400 to 0; right
    // to left swaps the signs.
    const int from = (forward ? endSide : -endSide) * width();
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(duration);
    slide->setStartValue(QPoint(from, 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace zelno

#include "moc_branch_stack.cpp"
