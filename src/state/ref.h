#pragma once

// What a provider's build (and its notifier) uses to reach other providers and its own lifecycle. The rules for
// coroutines that hold a ref across a co_await are in README.md beside this file.
//
//   T build(Ref& ref) {
//       auto dirs = ref.watch(appDirectoriesProvider);           // rebuild when it changes
//       auto& service = ref.read(quorvelCoreServiceProvider);    // no dependency
//       ref.listen(coreRestartSignalProvider, [](const int*, const int&) { ... });
//       ref.onDispose([] { ... });
//       auto link = ref.keepAlive();                              // stays alive until link.close()
//   }

#include "state/element.h"
#include "state/provider_container.h"

namespace zelno {

class Ref {
public:
    explicit Ref(ElementBase& element)
        : m_element(element) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    ProviderContainer& container() const { return m_element.container(); }

    // Reads `provider` and rebuilds this provider whenever it changes.
    template <typename P> typename P::Value watch(const P& provider) {
        auto element = container().typedElement(provider);
        m_element.watchDependency(element);
        return element->state();
    }

    template <typename P> typename P::Value read(const P& provider) { return container().read(provider); }

    template <typename P> typename P::NotifierType& notifier(const P& provider) {
        return container().notifier(provider);
    }

    // Listens for as long as this build lasts (until the next rebuild or disposal).
    template <typename P, typename L> void listen(const P& provider, L listener, bool fireImmediately = false) {
        auto subscription = std::make_shared<ProviderSubscription<typename P::Value>>(
            container().listen(provider, std::move(listener), fireImmediately));
        m_element.addRefSubscription([subscription] { subscription->close(); });
    }

    // Listens to this provider's own state changes.
    template <typename S> void listenSelf(std::function<void(const S* previous, const S& next)> listener) {
        auto& self = static_cast<StateElement<S>&>(m_element);
        const int id = self.addStateListener(std::move(listener));
        m_element.addRefSubscription([&self, id] { self.removeStateListener(id); });
    }

    template <typename P>
    QCoro::Task<typename P::Value::value_type> future(const P& provider, std::optional<Millis> limit = std::nullopt) {
        return container().future(provider, limit);
    }

    void invalidateSelf() { m_element.invalidate(); }
    void invalidate(const ProviderBase& provider) { container().invalidate(provider); }

    // Run when the provider rebuilds or is disposed.
    void onDispose(std::function<void()> action) { m_element.addOnDispose(std::move(action)); }
    // Run when the last listener leaves / when one comes back after that.
    void onCancel(std::function<void()> action) { m_element.addOnCancel(std::move(action)); }
    void onResume(std::function<void()> action) { m_element.addOnResume(std::move(action)); }
    [[nodiscard]] KeepAliveLink keepAlive() { return m_element.keepAlive(); }

    // Ends when the provider is disposed; a coroutine checks it after each co_await before touching the ref.
    Lifetime lifetime() const { return m_element.lifetime(); }
    bool mounted() const { return !m_element.isDisposed(); }
    const ProviderBase& provider() const { return m_element.provider(); }

private:
    ElementBase& m_element;
};

// Keeps an auto-dispose provider for `delay` after its last listener left; a listener coming back in time keeps it.
void disposeDelay(Ref& ref, Millis delay);

} // namespace zelno
