/*
 * Builds a provider's element on demand and keeps it in the one container of the scope chain that
 * owns it. ownerOf() picks the nearest scope with a matching override, or else the root; reads,
 * invalidation and existence checks go through it. m_elements and m_creationOrder are updated
 * together, since the destructor walks the order to dispose the elements. Scopes hold raw pointers
 * to each other, so a child must be destroyed before its parent. Events go to the observers of the
 * whole tree, whichever scope they come from.
 */
#include "state/provider_container.h"

#include <algorithm>

namespace zelno {

ProviderContainer::ProviderContainer(std::vector<Override> overrides, std::vector<ProviderObserver*> observers)
    : ProviderContainer(nullptr, std::move(overrides), std::move(observers)) {}

ProviderContainer::ProviderContainer(ProviderContainer* parent, std::vector<Override> overrides,
                                     std::vector<ProviderObserver*> observers)
    : m_parent(parent)
    , m_observers(std::move(observers)) {
    // With two overrides for one target, the later one wins.
    for (auto& override : overrides)
        m_overrides[override.target] = std::move(override);
    if (m_parent)
        m_parent->m_children.push_back(this);
}

ProviderContainer::~ProviderContainer() {
    // Set before the first dispose(), so a read from then on can still return a living element,
    // but elementFor() throws rather than create one.
    m_disposing = true;
    // Newest first, so dependents go before what they depend on.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
        if (auto found = m_elements.find(*it); found != m_elements.end())
            found->second->dispose();
    }
    m_elements.clear();
    if (m_parent)
        std::erase(m_parent->m_children, this);
}

const Override* ProviderContainer::overrideFor(const ProviderBase& provider) const {
    if (auto found = m_overrides.find(&provider); found != m_overrides.end())
        return &found->second;
    // An override of the single member, looked up above, goes before its family's.
    if (provider.family()) {
        if (auto found = m_overrides.find(provider.family()); found != m_overrides.end())
            return &found->second;
    }
    return nullptr;
}

ProviderContainer& ProviderContainer::ownerOf(const ProviderBase& provider) {
    for (ProviderContainer* scope = this; scope; scope = scope->m_parent) {
        if (scope->overrideFor(provider) || !scope->m_parent)
            return *scope;
    }
    return *this;
}

ProviderContainer& ProviderContainer::root() {
    ProviderContainer* scope = this;
    while (scope->m_parent)
        scope = scope->m_parent;
    return *scope;
}

std::shared_ptr<ElementBase> ProviderContainer::elementFor(const ProviderBase& provider) {
    ProviderContainer& owner = ownerOf(provider);
    // Ends after one hop, as ownerOf() called on the owner returns the owner itself.
    if (&owner != this)
        return owner.elementFor(provider);
    if (auto found = m_elements.find(&provider); found != m_elements.end()) {
        if (!found->second->isDisposed())
            return found->second;
    }
    if (m_disposing)
        throw std::logic_error("provider " + provider.name().toStdString() + " read while its container is disposed");
    const Override* override = overrideFor(provider);
    auto element = override ? override->createElement(*this, provider) : provider.createElement(*this);
    // Stored before mount(), so a read of this provider during mount() finds this element instead
    // of building a second.
    m_elements[&provider] = element;
    // A disposed element may have left this provider in the order; removing it first keeps one
    // entry per provider, at the newest place.
    std::erase(m_creationOrder, &provider);
    m_creationOrder.push_back(&provider);
    element->mount();
    return element;
}

void ProviderContainer::elementDisposed(ElementBase* element) {
    auto found = m_elements.find(&element->provider());
    // The entry may already hold a newer element for the same provider, which a late call for the
    // old one must not remove.
    if (found == m_elements.end() || found->second.get() != element)
        return;
    // Keeps the element alive past the erase; a further elementDisposed() call for it from within
    // dispose() finds no matching entry and returns.
    auto keep = found->second;
    m_elements.erase(found);
    std::erase(m_creationOrder, &element->provider());
    keep->dispose();
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    ProviderContainer& owner = ownerOf(provider);
    if (auto found = owner.m_elements.find(&provider); found != owner.m_elements.end())
        found->second->invalidate();
}

bool ProviderContainer::exists(const ProviderBase& provider) const {
    auto& owner = const_cast<ProviderContainer*>(this)->ownerOf(provider);
    return owner.m_elements.contains(&provider);
}

template <typename F> void ProviderContainer::forEachObserver(F&& visit) {
    std::vector<ProviderContainer*> pending{&root()};
    while (!pending.empty()) {
        ProviderContainer* scope = pending.back();
        pending.pop_back();
        for (ProviderObserver* observer : scope->m_observers)
            visit(*observer);
        // The last scope pushed is taken first: a root with two children is visited as root,
        // second child, first child.
        pending.insert(pending.end(), scope->m_children.begin(), scope->m_children.end());
    }
}

bool ProviderContainer::hasObservers() {
    bool any = false;
    forEachObserver([&](ProviderObserver&) { any = true; });
    return any;
}

bool ProviderContainer::observersWantValues() {
    bool any = false;
    forEachObserver([&](const ProviderObserver& observer) { any = any || observer.wantsValues(); });
    return any;
}

void ProviderContainer::reportAdd(const ProviderBase& provider, const QString& value) {
    forEachObserver([&](ProviderObserver& observer) { observer.didAddProvider(provider, value); });
}

void ProviderContainer::reportUpdate(const ProviderBase& provider, const QString& previous, const QString& next) {
    forEachObserver([&](ProviderObserver& observer) { observer.didUpdateProvider(provider, previous, next); });
}

void ProviderContainer::reportDispose(const ProviderBase& provider) {
    forEachObserver([&](ProviderObserver& observer) { observer.didDisposeProvider(provider); });
}

} // namespace zelno
