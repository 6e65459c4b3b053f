#pragma once

#include "app/app_binding.h"
#include "qcore.pb.h"
#include "state/async_value.h"
#include "state/provider_container.h"
#include "state/provider_event_observer.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// The program's start: holds the first frame, brings logging up, installs the error hooks, creates the one root
// container and runs the start-up steps one after another, each named, timed and logged, before it hands a child
// scope to the root component and lets the first frame be drawn. Everything it creates lives as long as it does.
//
//   Bootstrap bootstrap(binding);
//   if (!co_await bootstrap.run()) ...   // a required step failed; no window
class Bootstrap final {
public:
    explicit Bootstrap(AppBinding& binding);
    ~Bootstrap();
    Bootstrap(const Bootstrap&) = delete;
    Bootstrap& operator=(const Bootstrap&) = delete;

    // The sequence; fails with the error of the first required step that fails, leaving the first frame held.
    QCoro::Task<> lazyBootstrap();
    // Runs the sequence once; its failure goes to the uncaught-error hook. True when the root component runs.
    QCoro::Task<bool> run();

    // The root container, from the moment it exists.
    ProviderContainer* container() const { return m_root.get(); }
    // The root component's scope, once it runs.
    ProviderContainer* scope() const { return m_scope.get(); }

    // What the root container is made with: the binding's ports and the app's adapters.
    std::vector<Override> rootOverrides();

private:
    QCoro::Task<> applySilentStart();
    // The language a refused start speaks.
    AppLocale refusalLocale() const;

    AppBinding& m_binding;
    AppBinding::UncaughtErrorHook m_uncaughtErrorHook;
    std::unique_ptr<ProviderContainer> m_root;
    bool m_preferencesRead = false;
    ProviderSubscription<AsyncValue<qcore::OutboundInfo>> m_activeProxy;
    ProviderEventObserver m_observer;
    std::unique_ptr<ProviderContainer> m_scope;
};

} // namespace zelno
