/*
 * Appends one line per provider event, in the order the events are reported, so a test can compare
 * the whole sequence with an expected list.
 */
#include "recording_observer.h"

namespace zelno::test {

void RecordingObserver::didAddProvider(const ProviderBase& provider, const QString& value) {
    lines << QStringLiteral("didAddProvider : ") + provider.name() + QStringLiteral(" : ") + value;
}

// A provider named "count" going from 1 to 2 gives "didUpdateProvider : count : 1 -> 2".
void RecordingObserver::didUpdateProvider(const ProviderBase& provider, const QString& previous, const QString& next) {
    lines << QStringLiteral("didUpdateProvider : ") + provider.name() + QStringLiteral(" : ") + previous +
                 QStringLiteral(" -> ") + next;
}

void RecordingObserver::didDisposeProvider(const ProviderBase& provider) {
    lines << QStringLiteral("didDisposeProvider : ") + provider.name();
}

} // namespace zelno::test
