/*
 * Runs the life of a provider element: build, rebuild, listener counting and disposal. A build
 * records the elements it watches, and each of those counts this one as a dependent, so a state
 * change can invalidate the dependents. When the last listener leaves, the cancel callbacks run
 * and an auto-dispose element is checked later, once the current work is done. Callbacks can
 * re-enter these methods, so lists are swapped out or copied before they are run, and self
 * references hold the element meanwhile.
 */
#include "state/element.h"

#include "state/provider_container.h"
#include "state/ref.h"

namespace zelno {

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : m_container(container)
    , m_provider(provider)
    , m_ref(std::make_unique<Ref>(*this))
    , m_lifetime(std::make_shared<int>(0)) {}

// Defined here because the header only forward-declares Ref, and unique_ptr needs the full type to
// delete it.
ElementBase::~ElementBase() = default;

void ElementBase::mount() {
    rebuild();
    // Set after the build, so a setState during the first build stores the value without notifying
    // listeners; observers get a single add report instead.
    m_mounted = true;
    if (isObserved())
        m_container.reportAdd(m_provider, observersWantValues() ? stateText() : QString());
}

void ElementBase::invalidate() {
    if (m_disposed)
        return;
    // A build cannot be restarted from within. The request is noted, and any number of them lead
    // to just one more round of the loop in rebuild.
    if (m_building) {
        m_rebuildRequested = true;
        return;
    }
    rebuild();
}

void ElementBase::rebuild() {
    auto self = shared_from_this();
    do {
        m_rebuildRequested = false;
        runDisposeCallbacks();
        stopSources();
        // The old dependencies stay counted until the new build is done. If the first build
        // watched A and B and the next watches B and C, then C is added, A is removed afterwards,
        // and B never drops to zero listeners in between.
        m_previousDependencies = std::exchange(m_dependencies, {});
        m_building = true;
        // Needed in each round, since runDisposeCallbacks has just cleared the callbacks and the
        // keep-alive count.
        if (auto delay = m_provider.disposeDelayValue())
            disposeDelay(*m_ref, *delay);
        performBuild();
        m_building = false;
        // Dependencies this build no longer watches.
        for (auto& [raw, dependency] : std::exchange(m_previousDependencies, {})) {
            if (!m_dependencies.contains(raw))
                dependency->removeDependent(this);
        }
    } while (m_rebuildRequested && !m_disposed);
}

void ElementBase::runDisposeCallbacks() {
    for (auto& close : std::exchange(m_refSubscriptions, {}))
        close();
    auto onDispose = std::exchange(m_onDispose, {});
    m_onCancel.clear();
    m_onResume.clear();
    // Makes links from earlier builds inert: closing one later finds another generation and leaves
    // the new count alone.
    ++*m_linkGeneration;
    m_keepAliveLinks = 0;
    for (auto& action : onDispose)
        action();
}

void ElementBase::dispose() {
    if (m_disposed)
        return;
    auto self = shared_from_this();
    m_disposed = true;
    // Dropped before the callbacks run, so Lifetime::alive() is already false for them and for any
    // coroutine that resumes later.
    m_lifetime.reset();
    runDisposeCallbacks();
    stopSources();
    for (auto& [raw, dependency] : std::exchange(m_dependencies, {}))
        dependency->removeDependent(this);
    if (m_mounted)
        m_container.reportDispose(m_provider);
}

void ElementBase::watchDependency(const std::shared_ptr<ElementBase>& dependency) {
    if (dependency.get() == this)
        throw std::logic_error("provider " + m_provider.name().toStdString() + " watches itself");
    if (m_dependencies.contains(dependency.get()))
        return;
    m_dependencies.emplace(dependency.get(), dependency);
    // Still watched from the previous build: already counted as a dependent.
    if (!m_previousDependencies.contains(dependency.get()))
        dependency->addDependent(this);
}

void ElementBase::addSubscription() {
    ++m_subscriptionCount;
    // Resume runs only for the first listener to return after a cancel, not for the very first
    // listener of a build, because m_cancelled is still false then.
    if (listenerCount() == 1 && m_cancelled) {
        m_cancelled = false;
        for (auto& action : std::vector(m_onResume))
            action();
    }
}

void ElementBase::removeSubscription() {
    --m_subscriptionCount;
    listenersMayHaveLeft();
}

void ElementBase::addDependent(ElementBase* dependent) {
    if (++m_dependents[dependent] == 1 && listenerCount() == 1 && m_cancelled) {
        m_cancelled = false;
        for (auto& action : std::vector(m_onResume))
            action();
    }
}

void ElementBase::removeDependent(ElementBase* dependent) {
    auto found = m_dependents.find(dependent);
    if (found == m_dependents.end())
        return;
    if (--found->second == 0)
        m_dependents.erase(found);
    listenersMayHaveLeft();
}

void ElementBase::listenersMayHaveLeft() {
    if (m_disposed || listenerCount() > 0)
        return;
    if (!m_cancelled) {
        m_cancelled = true;
        for (auto& action : std::vector(m_onCancel))
            action();
    }
    scheduleDisposeCheck();
}

void ElementBase::scheduleDisposeCheck() {
    if (!m_provider.isAutoDispose())
        return;
    // Deferred and checked again, so an element that loses its last listener and gains another
    // before the check runs is kept. The weak pointer covers an element that is gone by then.
    std::weak_ptr<ElementBase> weak = weak_from_this();
    Scheduler::current().defer([weak] {
        auto element = weak.lock();
        if (!element || element->m_disposed || element->listenerCount() > 0 || element->m_keepAliveLinks > 0)
            return;
        element->m_container.elementDisposed(element.get());
    });
}

KeepAliveLink ElementBase::keepAlive() {
    ++m_keepAliveLinks;
    std::weak_ptr<ElementBase> weak = weak_from_this();
    std::weak_ptr<int> generation = m_linkGeneration;
    const int issuedIn = *m_linkGeneration;
    return KeepAliveLink([weak, generation, issuedIn] {
        auto element = weak.lock();
        auto current = generation.lock();
        // A link from an earlier build was already dropped by the rebuild.
        if (!element || !current || *current != issuedIn || element->m_disposed)
            return;
        if (--element->m_keepAliveLinks == 0 && element->listenerCount() == 0)
            element->scheduleDisposeCheck();
    });
}

std::vector<std::weak_ptr<ElementBase>> ElementBase::currentDependents() const {
    // Weak pointers, because rebuilding one dependent can end another before its turn comes.
    std::vector<std::weak_ptr<ElementBase>> dependents;
    for (const auto& [dependent, count] : m_dependents)
        dependents.push_back(dependent->weak_from_this());
    return dependents;
}

void ElementBase::invalidateAll(const std::vector<std::weak_ptr<ElementBase>>& dependents) {
    for (const auto& weak : dependents) {
        if (auto dependent = weak.lock())
            dependent->invalidate();
    }
}

void ElementBase::reportUpdate(const QString& previous, const QString& next) {
    m_container.reportUpdate(m_provider, previous, next);
}

bool ElementBase::isObserved() const {
    return m_container.hasObservers();
}

bool ElementBase::observersWantValues() const {
    return m_container.observersWantValues();
}

// Holds a keep-alive link and closes it only after the element has been without listeners for the
// whole delay. With 5000 ms, a listener that returns after 3000 ms cancels the timer and the link
// stays open; the next cancel starts a full 5000 ms again.
void disposeDelay(Ref& ref, Millis delay) {
    struct Pending {
        KeepAliveLink link;
        Timer timer;
    };
    auto pending = std::make_shared<Pending>(Pending{ref.keepAlive(), Timer()});
    ref.onCancel([pending, delay] {
        pending->timer = Scheduler::current().schedule(delay, [pending] { pending->link.close(); });
    });
    ref.onResume([pending] { pending->timer.cancel(); });
    ref.onDispose([pending] { pending->timer.cancel(); });
}

} // namespace zelno
