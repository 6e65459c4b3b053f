#pragma once

#include "core/logger/logger.h"
#include "core/preferences/task_sequence.h"
#include "platform/secret_store.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace zelno {

// The values of secret preferences, kept in the platform's secret storage as one entry and cached here after
// loading. When the storage cannot be read (none on this system, or it refused), the values live in memory for this
// session only: they are never written anywhere in the clear, and the storage's entry is never overwritten.
class SecretPreferences final : public std::enable_shared_from_this<SecretPreferences> {
public:
    // The entry in the secret storage that holds every secret preference.
    static constexpr QStringView storeKey = u"preferences";

    // Reads the stored values; `store` may be null when the platform has no secret storage.
    static QCoro::Task<std::shared_ptr<SecretPreferences>> load(std::shared_ptr<SecretStore> store);

    // False when values last for this session only.
    bool persistent() const { return !m_unavailable.has_value(); }
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }

    // True when stored (or, without a usable storage, kept for the session).
    QCoro::Task<bool> write(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

    // Logs once per key that `key` cannot go to the secret storage and what happens to it instead. Never the value.
    void warnNotPersistent(const QString& key, const QString& consequence);

    SecretPreferences(std::shared_ptr<SecretStore> store, QHash<QString, QString> values,
                      std::optional<QString> unavailable);

private:
    QCoro::Task<bool> change(QString key, std::optional<QString> value);
    QCoro::Task<bool> commit(QString key, std::optional<QString> value);

    std::shared_ptr<SecretStore> m_store;
    QHash<QString, QString> m_values;
    std::optional<QString> m_unavailable;
    QSet<QString> m_warned;
    TaskSequence m_writes;
    Logger m_logger{QStringLiteral("preferences")};
};

} // namespace zelno
