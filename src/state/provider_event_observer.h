#pragma once

#include "state/provider_container.h"

#include <QLoggingCategory>

namespace zelno {

Q_DECLARE_LOGGING_CATEGORY(providerEvents)

// Writes one line per provider event to the debugging output (category "providers"), not to the app log.
class ProviderEventObserver final : public ProviderObserver {
public:
    void didAddProvider(const ProviderBase& provider, const QString& value) override;
    void didUpdateProvider(const ProviderBase& provider, const QString& previous, const QString& next) override;
    void didDisposeProvider(const ProviderBase& provider) override;
};

} // namespace zelno
