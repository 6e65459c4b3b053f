#pragma once

#include "state/provider_container.h"

#include <QLoggingCategory>

namespace zelno {

Q_DECLARE_LOGGING_CATEGORY(providerEvents)

// Writes one line per provider event to the debugging output (category "providers"), not to the app log. The
// category is on by default only in debug builds; QT_LOGGING_RULES="providers.debug=true" turns it on elsewhere.
class ProviderEventObserver final : public ProviderObserver {
public:
    // Only while the lines are written: the text form of a large value costs more than the change itself.
    bool wantsValues() const override;
    void didAddProvider(const ProviderBase& provider, const QString& value) override;
    void didUpdateProvider(const ProviderBase& provider, const QString& previous, const QString& next) override;
    void didDisposeProvider(const ProviderBase& provider) override;
};

} // namespace zelno
