#pragma once

// The one registry of state. A provider creates its value on first read and hands the same value to every reader
// of the same container; `watch`ing providers rebuild when what they watch changes; auto-dispose providers end when
// nothing listens. See state/providers.h for the provider kinds.
//
//   ProviderContainer container({environmentProvider.overrideWithValue(Environment::dev)});
//   int count = container.read(counterProvider);                               // plain value
//   auto sub = container.listen(activeProfileProvider, [](const auto* previous, const auto& next) { ... });
//   container.notifier(connectionNotifierProvider).toggleConnection();
//   auto profile = co_await container.future(activeProfileProvider, 1000ms);  // throws TimeoutError, work goes on
//   ProviderContainer scope(&container, {}, {&observer});                     // child scope; sees root providers

#include "state/completion.h"
#include "state/element.h"
#include "state/provider_base.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <unordered_map>
#include <vector>

namespace zelno {

// Receives every provider's add, update and dispose event with the values' text forms.
class ProviderObserver {
public:
    virtual ~ProviderObserver() = default;
    // Whether it wants the text forms now: for a large value they cost more than the change itself. While no
    // observer wants them, the events carry empty texts.
    virtual bool wantsValues() const { return true; }
    virtual void didAddProvider(const ProviderBase& provider, const QString& value) {
        Q_UNUSED(provider);
        Q_UNUSED(value);
    }
    virtual void didUpdateProvider(const ProviderBase& provider, const QString& previous, const QString& next) {
        Q_UNUSED(provider);
        Q_UNUSED(previous);
        Q_UNUSED(next);
    }
    virtual void didDisposeProvider(const ProviderBase& provider) { Q_UNUSED(provider); }
};

// Listening handle from ProviderContainer::listen or Ref::listen. Destroying it stops listening.
template <typename S> class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::shared_ptr<StateElement<S>> element, int id)
        : m_element(std::move(element))
        , m_id(id) {}
    ProviderSubscription(ProviderSubscription&& other) noexcept
        : m_element(std::exchange(other.m_element, nullptr))
        , m_id(other.m_id) {}
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept {
        if (this != &other) {
            close();
            m_element = std::exchange(other.m_element, nullptr);
            m_id = other.m_id;
        }
        return *this;
    }
    ~ProviderSubscription() { close(); }

    const S& read() const { return m_element->state(); }
    void close() {
        if (auto element = std::exchange(m_element, nullptr)) {
            element->removeStateListener(m_id);
            element->removeSubscription();
        }
    }

private:
    std::shared_ptr<StateElement<S>> m_element;
    int m_id = 0;
};

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, std::vector<ProviderObserver*> observers = {});
    // A child scope: providers it overrides live here, every other one comes from `parent`.
    ProviderContainer(ProviderContainer* parent, std::vector<Override> overrides,
                      std::vector<ProviderObserver*> observers = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The current state: T for plain providers and notifiers, AsyncValue<T> for the asynchronous kinds.
    template <typename P> typename P::Value read(const P& provider) { return typedElement(provider)->state(); }

    template <typename P> typename P::NotifierType& notifier(const P& provider) {
        return std::static_pointer_cast<typename P::ElementType>(elementFor(provider))->notifier();
    }

    // Calls `listener(previous, next)` on every change; with `fireImmediately` also once now (previous null).
    template <typename P, typename L>
    [[nodiscard]] ProviderSubscription<typename P::Value> listen(const P& provider, L listener,
                                                                 bool fireImmediately = false) {
        auto element = typedElement(provider);
        typename StateElement<typename P::Value>::Listener callback = std::move(listener);
        element->addSubscription();
        ProviderSubscription<typename P::Value> subscription(element, element->addStateListener(callback));
        if (fireImmediately)
            callback(nullptr, element->state());
        return subscription;
    }

    // The first value (or error) of an asynchronous provider. With a limit, fails with TimeoutError after it while
    // the provider goes on loading.
    template <typename P>
    QCoro::Task<typename P::Value::value_type> future(const P& provider, std::optional<Millis> limit = std::nullopt);
    // The same, settled: the data, or the error (a TimeoutError after the limit) in the error state, never thrown. For
    // a caller to which failing is ordinary: an exception's unwinding reads tables spread over the whole program.
    template <typename P>
    QCoro::Task<typename P::Value> settled(const P& provider, std::optional<Millis> limit = std::nullopt);

    void invalidate(const ProviderBase& provider);
    bool exists(const ProviderBase& provider) const;
    ProviderContainer* parent() const { return m_parent; }

    // Used by elements and providers.
    std::shared_ptr<ElementBase> elementFor(const ProviderBase& provider);
    template <typename P> std::shared_ptr<StateElement<typename P::Value>> typedElement(const P& provider) {
        return std::static_pointer_cast<StateElement<typename P::Value>>(elementFor(provider));
    }
    void elementDisposed(ElementBase* element);
    bool hasObservers();
    bool observersWantValues();
    void reportAdd(const ProviderBase& provider, const QString& value);
    void reportUpdate(const ProviderBase& provider, const QString& previous, const QString& next);
    void reportDispose(const ProviderBase& provider);

private:
    ProviderContainer& ownerOf(const ProviderBase& provider);
    const Override* overrideFor(const ProviderBase& provider) const;
    ProviderContainer& root();
    template <typename F> void forEachObserver(F&& visit);

    ProviderContainer* m_parent = nullptr;
    std::vector<ProviderContainer*> m_children;
    std::unordered_map<const void*, Override> m_overrides;
    std::vector<ProviderObserver*> m_observers;
    std::unordered_map<const ProviderBase*, std::shared_ptr<ElementBase>> m_elements;
    std::vector<const ProviderBase*> m_creationOrder;
    bool m_disposing = false;
};

template <typename P>
QCoro::Task<typename P::Value::value_type> ProviderContainer::future(const P& provider, std::optional<Millis> limit) {
    auto settling = settled(provider, limit);
    auto state = co_await std::move(settling);
    co_return std::move(state).requireValue();
}

template <typename P>
QCoro::Task<typename P::Value> ProviderContainer::settled(const P& provider, std::optional<Millis> limit) {
    using State = typename P::Value;
    auto completion = std::make_shared<Completion<State>>();
    // Kept until the value arrives, so the provider is not disposed under a caller that gave up waiting.
    auto holder = std::make_shared<ProviderSubscription<State>>();
    *holder = listen(provider, [completion, holder](const State*, const State& next) {
        if (next.isLoading())
            return;
        completion->complete(next);
        holder->close();
    });
    if (const State& current = holder->read(); !current.isLoading()) {
        completion->complete(current);
        holder->close();
    }
    Timer timer;
    if (limit && !completion->isDone()) {
        timer = Scheduler::current().schedule(
            *limit, [completion, duration = *limit] { completion->complete(State::error(TimeoutError(duration))); });
    }
    co_return co_await completion->wait();
}

} // namespace zelno
