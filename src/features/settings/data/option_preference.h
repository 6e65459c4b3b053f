#pragma once

#include "core/preferences/preferences_notifier.h"
#include "features/settings/data/option_stored_forms.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelno {

// One option entry under its path in the options file, seen without its value type: what import and reset need.
class OptionPreference final {
public:
    template <typename T, typename P>
    OptionPreference(QString path, const NotifierProvider<PreferencesNotifier<T, P>>& provider)
        : m_path(std::move(path))
        , m_provider(&provider)
        , m_updateRaw([&provider](ProviderContainer& container, const nlohmann::json& value) {
            return updateRawOf<T, P>(provider, container, value);
        })
        , m_reset([&provider](ProviderContainer& container) { return container.notifier(provider).reset(); }) {}

    const QString& path() const { return m_path; }
    const ProviderBase& provider() const { return *m_provider; }

    // Writes a value read from an options file through the entry's conversion and validator. Fails when the value is
    // not the entry's stored form or names no value; a value the validator refuses is logged by the entry and skipped.
    QCoro::Task<> updateRaw(ProviderContainer& container, const nlohmann::json& value) const {
        return m_updateRaw(container, value);
    }
    // Removes the stored value; the entry reads its default again.
    QCoro::Task<> reset(ProviderContainer& container) const { return m_reset(container); }

private:
    template <typename T, typename P>
    static QCoro::Task<> updateRawOf(const NotifierProvider<PreferencesNotifier<T, P>>& provider,
                                     ProviderContainer& container, const nlohmann::json& value) {
        // Converted before the task starts, so a value of the wrong type fails the call at once.
        P raw = storedFormFromJson<P>(value);
        return container.notifier(provider).updateRaw(std::move(raw));
    }

    QString m_path;
    const ProviderBase* m_provider;
    std::function<QCoro::Task<>(ProviderContainer&, const nlohmann::json&)> m_updateRaw;
    std::function<QCoro::Task<>(ProviderContainer&)> m_reset;
};

} // namespace zelno
