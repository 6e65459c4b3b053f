/*
 * Logs provider events through the Qt category "providers", whose debug level decides both whether
 * lines are written and whether this observer asks for value texts.
 */
#include "state/provider_event_observer.h"

namespace zelno {

#ifdef QT_NO_DEBUG
Q_LOGGING_CATEGORY(providerEvents, "providers", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(providerEvents, "providers")
#endif

namespace {

// typeid of a reference gives the dynamic type, so an unnamed provider shows its concrete class,
// in the compiler's raw spelling.
QString nameOf(const ProviderBase& provider) {
    return provider.name().isEmpty() ? QString::fromLatin1(typeid(provider).name()) : provider.name();
}

} // namespace

bool ProviderEventObserver::wantsValues() const {
    return providerEvents().isDebugEnabled();
}

void ProviderEventObserver::didAddProvider(const ProviderBase& provider, const QString& value) {
    // Both texts go into one arg() call, so a "%2" inside a name is not taken for a placeholder.
    qCDebug(providerEvents).noquote() << QStringLiteral("didAddProvider : %1 : %2").arg(nameOf(provider), value);
}

void ProviderEventObserver::didUpdateProvider(const ProviderBase& provider, const QString& previous,
                                              const QString& next) {
    qCDebug(providerEvents).noquote()
        << QStringLiteral("didUpdateProvider : %1 : %2 -> %3").arg(nameOf(provider), previous, next);
}

void ProviderEventObserver::didDisposeProvider(const ProviderBase& provider) {
    qCDebug(providerEvents).noquote() << QStringLiteral("didDisposeProvider : %1").arg(nameOf(provider));
}

} // namespace zelno
