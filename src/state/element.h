#pragma once

// The live state of one provider inside one container: its value, who depends on it, who listens, and its
// lifecycle. Features never touch elements directly; they go through Ref and ProviderContainer.

#include "state/provider_base.h"
#include "state/text_form.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelno {

class Ref;

// Keeps an auto-dispose provider alive until closed (or until the provider rebuilds).
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    explicit KeepAliveLink(std::function<void()> close)
        : m_close(std::make_shared<std::function<void()>>(std::move(close))) {}
    void close() const {
        if (m_close && *m_close)
            std::exchange(*m_close, {})();
    }

private:
    std::shared_ptr<std::function<void()>> m_close;
};

// Taken before a co_await and asked after it: whether the provider that ran the coroutine (with its notifier and
// ref) still exists. Only while it does may the coroutine touch them again.
//
//   const Lifetime lifetime = this->lifetime();
//   co_await entry.write(value);
//   if (lifetime.alive())
//       setState(value);
class Lifetime {
public:
    explicit Lifetime(std::weak_ptr<void> token)
        : m_token(std::move(token)) {}
    bool alive() const { return !m_token.expired(); }

private:
    std::weak_ptr<void> m_token;
};

class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(ProviderContainer& container, const ProviderBase& provider);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const ProviderBase& provider() const { return m_provider; }
    ProviderContainer& container() const { return m_container; }
    Ref& ref() { return *m_ref; }
    bool isDisposed() const { return m_disposed; }
    bool isMounted() const { return m_mounted; }

    // First build; tells observers.
    void mount();
    // Rebuilds now; during a build, right after it.
    void invalidate();
    void dispose();

    // Watchers and subscriptions count as listeners; an auto-dispose element ends when the last one leaves.
    void addSubscription();
    void removeSubscription();
    void addDependent(ElementBase* dependent);
    void removeDependent(ElementBase* dependent);
    int listenerCount() const { return m_subscriptionCount + static_cast<int>(m_dependents.size()); }

    // Called by Ref.
    void watchDependency(const std::shared_ptr<ElementBase>& dependency);
    void addOnDispose(std::function<void()> action) { m_onDispose.push_back(std::move(action)); }
    void addOnCancel(std::function<void()> action) { m_onCancel.push_back(std::move(action)); }
    void addOnResume(std::function<void()> action) { m_onResume.push_back(std::move(action)); }
    void addRefSubscription(std::function<void()> close) { m_refSubscriptions.push_back(std::move(close)); }
    KeepAliveLink keepAlive();
    Lifetime lifetime() const { return Lifetime(m_lifetime); }

    virtual QString stateText() const = 0;

protected:
    virtual void performBuild() = 0;
    // Stops whatever the last build started (stream listening, pending task results).
    virtual void stopSources() {}
    // The state changed: the dependents as they were at the change rebuild.
    std::vector<std::weak_ptr<ElementBase>> currentDependents() const;
    static void invalidateAll(const std::vector<std::weak_ptr<ElementBase>>& dependents);
    void reportUpdate(const QString& previous, const QString& next);
    bool isObserved() const;
    bool observersWantValues() const;
    bool isBuilding() const { return m_building; }

private:
    void rebuild();
    void runDisposeCallbacks();
    void listenersMayHaveLeft();
    void scheduleDisposeCheck();

    ProviderContainer& m_container;
    const ProviderBase& m_provider;
    std::unique_ptr<Ref> m_ref;
    std::shared_ptr<int> m_lifetime;

    std::map<ElementBase*, std::shared_ptr<ElementBase>> m_dependencies;
    std::map<ElementBase*, std::shared_ptr<ElementBase>> m_previousDependencies;
    std::map<ElementBase*, int> m_dependents;
    int m_subscriptionCount = 0;
    int m_keepAliveLinks = 0;
    std::shared_ptr<int> m_linkGeneration = std::make_shared<int>(0);

    std::vector<std::function<void()>> m_onDispose;
    std::vector<std::function<void()>> m_onCancel;
    std::vector<std::function<void()>> m_onResume;
    std::vector<std::function<void()>> m_refSubscriptions;

    bool m_mounted = false;
    bool m_building = false;
    bool m_rebuildRequested = false;
    bool m_disposed = false;
    bool m_cancelled = false;
};

// An element whose state is a value of type S (T for plain providers and notifiers, AsyncValue<T> otherwise).
template <typename S> class StateElement : public ElementBase {
public:
    using Listener = std::function<void(const S* previous, const S& next)>;

    using ElementBase::ElementBase;

    bool hasState() const { return m_state.has_value(); }
    const S& state() const {
        if (m_buildError)
            std::rethrow_exception(m_buildError);
        if (!m_state)
            throw std::logic_error("provider " + m_provider_name() + " read before it was built");
        return *m_state;
    }

    void setState(S next) {
        m_buildError = nullptr;
        if (m_state && valuesEqual(*m_state, next))
            return;
        std::optional<S> previous = std::exchange(m_state, std::move(next));
        if (!isMounted() || isDisposed())
            return;
        if (isObserved()) {
            if (observersWantValues())
                reportUpdate(previous ? textFor(*previous) : QStringLiteral("null"), textFor(*m_state));
            else
                reportUpdate({}, {});
        }
        // Taken before the listeners run: one that starts watching this provider already sees the new state.
        auto dependents = currentDependents();
        auto listeners = m_listeners;
        for (const auto& [id, listener] : listeners) {
            if (m_listeners.contains(id))
                listener(previous ? &*previous : nullptr, *m_state);
        }
        invalidateAll(dependents);
    }

    void setBuildError(std::exception_ptr error) { m_buildError = std::move(error); }

    int addStateListener(Listener listener) {
        const int id = ++m_nextListenerId;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void removeStateListener(int id) { m_listeners.erase(id); }

    QString stateText() const override {
        if (m_buildError)
            return describeError(m_buildError);
        return m_state ? textFor(*m_state) : QStringLiteral("null");
    }

private:
    QString textFor(const S& value) const {
        return provider().isSecret() ? QStringLiteral("********") : describe(value);
    }
    std::string m_provider_name() const { return provider().name().toStdString(); }

    std::optional<S> m_state;
    std::exception_ptr m_buildError;
    std::map<int, Listener> m_listeners;
    int m_nextListenerId = 0;
};

} // namespace zelno
