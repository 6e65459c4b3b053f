#pragma once

#include "core/preferences/preferences_entry.h"
#include "core/preferences/shared_preferences.h"
#include "state/providers.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace zelno {

// How PreferencesNotifier::create makes one preference.
template <typename T, typename P = T> struct PreferenceOptions {
    QString key{};
    T defaultValue{};
    // Computes the default when the provider is built; none falls back to `defaultValue`.
    std::function<std::optional<T>(Ref&)> defaultValueFunction{};
    typename PreferencesEntry<T, P>::MapFrom mapFrom{};
    typename PreferencesEntry<T, P>::MapTo mapTo{};
    typename PreferencesEntry<T, P>::Validator validator{};
    // The choices or suggestions that setting dialogs offer.
    std::optional<QList<T>> possibleValues{};
    // Kept in the secret storage and masked in logs and provider events.
    bool secret = false;
};

// The current value of one preference as state. The state changes only after a write succeeded.
//
//   inline const auto silentStart = PreferencesNotifier<bool>::create({.key = QStringLiteral("silent_start")});
//   bool on = container.read(silentStart);
//   co_await container.notifier(silentStart).update(true);
template <typename T, typename P = T> class PreferencesNotifier : public Notifier<T> {
public:
    using Options = PreferenceOptions<T, P>;
    using ProviderType = NotifierProvider<PreferencesNotifier>;

    explicit PreferencesNotifier(std::shared_ptr<const Options> options)
        : m_options(std::move(options)) {}

    T build(Ref& ref) override {
        auto preferences = ref.watch(sharedPreferencesProvider).requireValue();
        T defaultValue = m_options->defaultValue;
        if (m_options->defaultValueFunction) {
            if (auto computed = m_options->defaultValueFunction(ref))
                defaultValue = std::move(*computed);
        }
        m_entry.emplace(std::move(preferences), m_options->key, std::move(defaultValue), m_options->mapFrom,
                        m_options->mapTo, m_options->validator, m_options->secret);
        return m_entry->read();
    }

    // Stores `value`; the state follows only when it was stored.
    QCoro::Task<> update(T value) {
        const Lifetime owner = this->lifetime();
        const PreferencesEntry<T, P> entry = this->entry();
        if (co_await entry.write(value) && owner.alive())
            this->setState(std::move(value));
    }

    // Stores a value given in its stored form.
    QCoro::Task<> updateRaw(P raw) {
        const Lifetime owner = this->lifetime();
        const PreferencesEntry<T, P> entry = this->entry();
        std::optional<T> stored = co_await entry.writeRaw(std::move(raw));
        if (stored && owner.alive())
            this->setState(std::move(*stored));
    }

    // Removes the stored value and builds again, so the state is what reading gives now (normally the default,
    // computed afresh).
    QCoro::Task<> reset() {
        const Lifetime owner = this->lifetime();
        const PreferencesEntry<T, P> entry = this->entry();
        co_await entry.remove();
        if (owner.alive())
            this->ref().invalidateSelf();
    }

    const PreferencesEntry<T, P>& entry() const {
        if (!m_entry)
            throw std::logic_error("preference " + m_options->key.toStdString() + " used before it was built");
        return *m_entry;
    }
    const std::optional<QList<T>>& possibleValues() const { return m_options->possibleValues; }

    // A keep-alive provider of the preference, named after its key.
    static ProviderType create(Options options) {
        auto shared = std::make_shared<const Options>(std::move(options));
        const ProviderType provider(shared->key, [shared] { return std::make_unique<PreferencesNotifier>(shared); });
        return shared->secret ? provider.secret() : provider;
    }

    // An auto-dispose provider without conversions: it ends when its last listener leaves and reads the store afresh
    // when used again.
    static ProviderType createAutoDispose(QString key, T defaultValue) {
        return create({.key = std::move(key), .defaultValue = std::move(defaultValue)}).autoDispose();
    }

private:
    std::shared_ptr<const Options> m_options;
    std::optional<PreferencesEntry<T, P>> m_entry;
};

} // namespace zelno

// The classes behind one kind of preference, generated once (see state/provider_instances.h); the state type is named
// apart.
#define ZELNO_PREFERENCE_INSTANCES(prefix, T, P)                                                                       \
    prefix template class zelno::PreferencesEntry<T, P>;                                                               \
    prefix template class zelno::PreferencesNotifier<T, P>;                                                            \
    ZELNO_NOTIFIER_PROVIDER_INSTANCES(prefix, zelno::PreferencesNotifier<T, P>)

// Kinds that the app's and the core's preferences share, generated in preferences.cpp.
ZELNO_PREFERENCE_INSTANCES(extern, bool, bool)
ZELNO_PREFERENCE_INSTANCES(extern, QString, QString)
ZELNO_PREFERENCE_INSTANCES(extern, qint64, qint64)
