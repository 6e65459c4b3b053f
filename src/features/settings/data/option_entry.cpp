/*
 * Holds the one list that entries with a path join as they are constructed.
 */
#include "features/settings/data/option_entry.h"

namespace zelno {

namespace {

QList<OptionPreference>& declared() {
    // Created on the first call, so it is ready for entries registering during static
    // initialisation.
    static QList<OptionPreference> preferences;
    return preferences;
}

} // namespace

const QList<OptionPreference>& declaredOptionPreferences() {
    return declared();
}

void detail::declareOptionPreference(OptionPreference preference) {
    declared().append(std::move(preference));
}

} // namespace zelno
