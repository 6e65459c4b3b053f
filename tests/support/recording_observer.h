#pragma once

#include "state/provider_container.h"

#include <QStringList>

namespace zelno::test {

// Keeps the provider events as the app's observer writes them: "didAddProvider : <name> : <value>",
// "didUpdateProvider : <name> : <previous> -> <next>" and "didDisposeProvider : <name>".
class RecordingObserver final : public ProviderObserver {
public:
    void didAddProvider(const ProviderBase& provider, const QString& value) override;
    void didUpdateProvider(const ProviderBase& provider, const QString& previous, const QString& next) override;
    void didDisposeProvider(const ProviderBase& provider) override;

    QStringList lines;
};

} // namespace zelno::test
