/*
 * Requests to navigate end in go(), which runs the redirect until the location settles, matches it
 * against the table and asks the exit hooks of the pages being left. After that commit() stores
 * the result and emits changed(). A name the table does not know skips this path and shows the
 * error page at once. m_location holds the last committed request even when no route matched it,
 * so refresh() and setTable() can try it again. While hooks are pending, m_leaving turns go() into
 * a one-slot queue.
 */
#include "app/router/router.h"

#include "state/scheduler.h"
#include "state/text_form.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace zelno {

namespace {

const QString homeName = QStringLiteral("home");

} // namespace

Router::Router(RouteTable table, Environment environment, QObject* parent)
    : QObject(parent)
    , m_table(std::move(table))
    , m_environment(std::move(environment)) {}

// Only a bare "/" becomes "/home": "" first gets the path "/" and ends there too, "/intro" comes
// back unchanged, and "/?a=1" keeps its query and so is not rewritten.
QString Router::initialLocation(const QString& defaultRoute) {
    QUrl url(defaultRoute, QUrl::TolerantMode);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    const QString text = url.toString(QUrl::FullyEncoded);
    return text == QStringLiteral("/") ? QStringLiteral("/home") : text;
}

// Branch indexes belong to a table: without profiles "settings" is 1 in the wide layout, with them
// it is 2. Going to the stored location again computes the match and its index afresh.
void Router::setTable(RouteTable table) {
    m_table = std::move(table);
    go(m_location);
}

std::optional<int> Router::currentBranch() const {
    if (!m_current)
        return std::nullopt;
    return m_current->branch;
}

std::optional<QString> Router::branchLocation(const QString& branch) const {
    const auto found = m_branchLocations.find(branch);
    if (found == m_branchLocations.end())
        return std::nullopt;
    return found->second;
}

void Router::go(const QString& location) {
    if (m_leaving) {
        // The newest request wins once the exit hooks have decided.
        m_queued = location;
        return;
    }
    leaveTo(resolve(location));
}

void Router::goNamed(const QString& name, const RouteParameters& parameters, const QUrlQuery& query) {
    const auto location = m_table.locationFor(name, parameters, query);
    if (!location) {
        // m_location is left as it was, so a later refresh() returns to the last committed
        // location and not to this name.
        m_logger.warning(QStringLiteral("no route named [") + name + QStringLiteral("] in ") + textOf(m_table));
        showErrorPage(name);
        return;
    }
    go(*location);
}

void Router::goRoute(RouteId route, const RouteParameters& parameters) {
    goNamed(nameOf(route), parameters);
}

void Router::pop() {
    if (!m_current || m_leaving)
        return;
    const auto& chain = m_current->chain;
    if (chain.size() > 1) {
        // The last entry is the page shown, so size - 2 is its parent: for a chain of settings and
        // general, 2 - 2 = 0 gives the settings location.
        go(chain[chain.size() - 2].location);
        return;
    }
    // The settings root never pops: going back from it goes home.
    if (m_current->name() == QStringLiteral("settings"))
        goNamed(homeName);
}

void Router::goBranch(int index, bool initialLocation) {
    const QStringList& branches = m_table.branches();
    if (index < 0 || index >= branches.size())
        return;
    const QString& branch = branches[index];
    // Branch names double as route names, so the root's path comes from the table at hand.
    const auto root = m_table.locationFor(branch);
    if (!root)
        return;
    const auto last = branchLocation(branch);
    // A branch not visited yet has no stored location and opens at its root.
    go(initialLocation || !last ? *root : *last);
}

void Router::refresh() {
    go(m_location);
}

void Router::deliverDeepLink(const QString& link) {
    // Stored before the refresh because resolve() reads it. With the loading table the redirect is
    // skipped, so the link waits here until setTable() brings a real table; a newer link replaces
    // it.
    m_pendingDeepLink = link;
    refresh();
}

void Router::setExitHook(const QString& routeName, ExitHook hook) {
    m_exitHooks[routeName] = std::move(hook);
}

// Feeds each redirect target back in as the next location until there is no target or it equals
// its input. The loading table skips this and is matched directly.
Router::Resolution Router::resolve(QString location) {
    // The deep link this resolution follows: one that leads nowhere is not dropped without a word.
    std::optional<QString> deepLink;
    if (!m_table.isLoading()) {
        int redirects = 0;
        while (true) {
            if (!deepLink && isDeepLinkScheme(QUrl(location, QUrl::TolerantMode).scheme()))
                deepLink = location;
            // Read before the redirect runs, since taking the pending link clears it below and a
            // later failure still has to name it.
            if (!deepLink && !m_pendingDeepLink.isEmpty())
                deepLink = m_pendingDeepLink;
            const RedirectResult result = redirect({
                .location = location,
                .pendingDeepLink = m_pendingDeepLink,
                .introCompleted = m_environment.introCompleted(),
                .hasAnyProfile = m_environment.hasAnyProfile(),
            });
            if (result.tookPendingDeepLink)
                m_pendingDeepLink.clear();
            if (result.droppedLink)
                tellLinkNotOpened(*result.droppedLink);
            if (result.addProfileLink && m_environment.openAddProfile) {
                // Never from inside the redirect: the sheet opens after this frame.
                Scheduler::current().defer(
                    [open = m_environment.openAddProfile, link = *result.addProfileLink] { open(link); });
            }
            if (!result.target || *result.target == location)
                break;
            // Five redirects are followed; the sixth makes the count 6 > 5 and ends without a
            // match, which commit() turns into the error page.
            if (++redirects > redirectLimit) {
                m_logger.warning(QStringLiteral("too many redirects for [") + location + u']');
                if (deepLink)
                    tellLinkNotOpened(*deepLink);
                return Resolution{std::nullopt, location};
            }
            location = *result.target;
        }
    }
    auto match = m_table.match(location);
    if (!match && deepLink && !m_table.isLoading())
        tellLinkNotOpened(*deepLink);
    return Resolution{std::move(match), location};
}

void Router::tellLinkNotOpened(const QString& link) const {
    // The callback and the link are copied into the closure, so the deferred call does not depend
    // on this router still being alive.
    if (m_environment.linkNotOpened)
        Scheduler::current().defer([tell = m_environment.linkNotOpened, link] { tell(link); });
}

void Router::leaveTo(Resolution target) {
    std::vector<MatchedRoute> leaving;
    if (m_current) {
        // Without a match the next chain is empty, so every current level counts as left.
        const auto& next = target.match ? target.match->chain : std::vector<MatchedRoute>{};
        // Goes from the deepest page up, so a child's hook runs before its parent's. Levels are
        // compared by location as well as name: moving from one rule to another leaves the first,
        // while a shared settings root stays.
        for (auto route = m_current->chain.rbegin(); route != m_current->chain.rend(); ++route) {
            const bool stays = std::find(next.begin(), next.end(), *route) != next.end();
            if (!stays && m_exitHooks.contains(route->name))
                leaving.push_back(*route);
        }
    }
    if (leaving.empty()) {
        commit(std::move(target));
        return;
    }
    runExitHooks(*m_current, std::move(leaving), std::move(target));
}

// Takes its arguments by value because it can suspend, and m_current may be replaced before it
// resumes.
QCoro::Task<> Router::runExitHooks(RouteMatch leaving, std::vector<MatchedRoute> routes, Resolution target) {
    m_leaving = true;
    bool allowed = true;
    for (const MatchedRoute& route : routes) {
        // A copy, so replacing the hook while it is suspended does not destroy the one running.
        const ExitHook hook = m_exitHooks[route.name];
        bool allows = false;
        try {
            allows = co_await hook(leaving, route);
        } catch (...) {
            // A hook that throws leaves `allows` false and so counts as a refusal.
            m_logger.error(QStringLiteral("exit hook of [") + route.name + QStringLiteral("] failed"),
                           describeError(std::current_exception()));
        }
        if (!allows) {
            allowed = false;
            break;
        }
    }
    // Cleared before commit(), so that a listener of changed() that navigates is served at once
    // and not queued.
    m_leaving = false;
    if (allowed)
        commit(std::move(target));
    // Runs after a refusal too, and then asks the hooks again. The slot is emptied first because
    // this go() may start another round that fills it.
    if (auto queued = std::exchange(m_queued, std::nullopt))
        go(*queued);
}

void Router::commit(Resolution target) {
    m_location = target.location;
    if (!target.match) {
        showErrorPage(target.location);
        return;
    }
    m_current = std::move(target.match);
    if (m_current->branch)
        m_branchLocations[m_table.branches()[*m_current->branch]] = m_current->location;
    emit changed();
}

void Router::showErrorPage(const QString& location) {
    m_logger.debug(QStringLiteral("no route for [") + location + u']');
    m_current.reset();
    emit changed();
    // Two errors in one frame defer two calls, but the first sees its 1 against a counter of 2 and
    // does nothing. Navigating elsewhere in between cancels the trip home as well.
    const quint64 generation = ++m_errorGeneration;
    QPointer<Router> self(this);
    Scheduler::current().defer([self, generation] {
        if (self && self->isErrorPage() && self->m_errorGeneration == generation)
            self->goNamed(homeName);
    });
}

} // namespace zelno

#include "moc_router.cpp"
