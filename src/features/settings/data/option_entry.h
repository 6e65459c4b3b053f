#pragma once

#include "core/preferences/preferences_notifier.h"
#include "features/settings/data/option_preference.h"

#include <QList>
#include <QString>

namespace zelno {

// The entries declared with an options-file path, in the order of their declaration.
const QList<OptionPreference>& declaredOptionPreferences();

namespace detail {
void declareOptionPreference(OptionPreference preference);
} // namespace detail

// One entry of the option catalogue, declared once: its preference (key, default, conversions, validator, secrecy)
// and the path under which the options file carries it. Declaring it with a path adds it to what export, import
// and reset work on; a secret one is left out of an anonymous export. It is the preference's provider itself:
//
//   static const OptionEntry<qint64> mtu;                                      // in the class
//   const OptionEntry<qint64> ConfigOptions::mtu{{.key = QStringLiteral("mtu"), .defaultValue = 9000},
//                                                QStringLiteral("mtu")};           // in one source file
//   ref.watch(ConfigOptions::mtu);
template <typename T, typename P = T> class OptionEntry final : public NotifierProvider<PreferencesNotifier<T, P>> {
public:
    // Kept in the preference store only: the options file does not carry it.
    explicit OptionEntry(PreferenceOptions<T, P> options)
        : NotifierProvider<PreferencesNotifier<T, P>>(PreferencesNotifier<T, P>::create(std::move(options))) {}

    // Carried in the options file under `path` ("mtu", "tls-tricks.fragment-size").
    OptionEntry(PreferenceOptions<T, P> options, QString path)
        : OptionEntry(std::move(options)) {
        detail::declareOptionPreference(OptionPreference(std::move(path), *this));
    }

    OptionEntry(const OptionEntry&) = delete;
    OptionEntry& operator=(const OptionEntry&) = delete;
};

template <typename T, typename P> OptionEntry(PreferenceOptions<T, P>) -> OptionEntry<T, P>;
template <typename T, typename P> OptionEntry(PreferenceOptions<T, P>, QString) -> OptionEntry<T, P>;

} // namespace zelno
