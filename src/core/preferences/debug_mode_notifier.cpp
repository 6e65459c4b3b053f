/*
 * Serves the debug flag through a preferences entry that build creates and update later writes
 * through, so update throws when build has not run.
 */
#include "core/preferences/debug_mode_notifier.h"

#include "core/app_info/environment.h"

namespace zelno {

bool DebugModeNotifier::build(Ref& ref) {
    auto preferences = ref.watch(sharedPreferencesProvider).requireValue();
    const bool dev = ref.read(environmentProvider) == Environment::dev;
    m_entry.emplace(std::move(preferences), QStringLiteral("debug_mode"), dev);
    return m_entry->read();
}

QCoro::Task<bool> DebugModeNotifier::update(bool value) {
    if (!m_entry)
        throw std::logic_error("debug mode used before it was built");
    const Lifetime owner = lifetime();
    // The coroutine keeps its own copy, since a rebuild during the await replaces m_entry.
    const PreferencesEntry<bool> entry = *m_entry;
    const bool written = co_await entry.write(value);
    // A refused or failed write yields false, and the state keeps its old value.
    if (written && owner.alive())
        setState(value);
    co_return written;
}

} // namespace zelno
