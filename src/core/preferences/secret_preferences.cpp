/*
 * Keeps a map of secret strings in memory and mirrors it as one JSON object in a single entry of
 * the secret store. load() decides once which mode the object is in: with m_unavailable empty,
 * changes go through m_writes to commit(), which stores the whole map and then updates the cache;
 * otherwise they touch only the map. Lookups read the cache and never wait for the store.
 * Persistent changes call shared_from_this(), so a shared_ptr has to own the object, as load()
 * arranges.
 */
#include "core/preferences/secret_preferences.h"

#include "core/utils/bounded_json.h"

#include <nlohmann/json.hpp>

namespace zelno {

namespace {

QString encode(const QHash<QString, QString>& values) {
    nlohmann::json object = nlohmann::json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    return QString::fromStdString(object.dump());
}

std::optional<QHash<QString, QString>> decode(const QString& text) {
    const auto parsed = parseBoundedJson(text.toStdString());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const nlohmann::json& object = *parsed;
    QHash<QString, QString> values;
    for (const auto& [key, value] : object.items()) {
        // One value that is no string rejects the whole entry. Skipping it would lose it at the
        // next write, because commit() replaces the entry with what the cache holds.
        if (!value.is_string())
            return std::nullopt;
        values.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return values;
}

} // namespace

SecretPreferences::SecretPreferences(std::shared_ptr<SecretStore> store, QHash<QString, QString> values,
                                     std::optional<QString> unavailable)
    : m_store(std::move(store))
    , m_values(std::move(values))
    , m_unavailable(std::move(unavailable)) {}

QCoro::Task<std::shared_ptr<SecretPreferences>> SecretPreferences::load(std::shared_ptr<SecretStore> store) {
    if (!store)
        co_return std::make_shared<SecretPreferences>(nullptr, QHash<QString, QString>(),
                                                      QStringLiteral("this system has no secret storage"));
    const auto stored = co_await store->read(storeKey.toString());
    if (!stored)
        co_return std::make_shared<SecretPreferences>(store, QHash<QString, QString>(), stored.error().message);
    // The read worked but nothing was stored yet: this gives an empty, persistent set, unlike the
    // failure above.
    if (!stored->has_value())
        co_return std::make_shared<SecretPreferences>(store, QHash<QString, QString>(), std::nullopt);
    auto values = decode(**stored);
    // An entry we cannot read is left alone rather than replaced.
    if (!values)
        co_return std::make_shared<SecretPreferences>(store, QHash<QString, QString>(),
                                                      QStringLiteral("the stored secrets are unreadable"));
    co_return std::make_shared<SecretPreferences>(store, std::move(*values), std::nullopt);
}

std::optional<QString> SecretPreferences::value(const QString& key) const {
    const auto found = m_values.constFind(key);
    return found == m_values.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<bool> SecretPreferences::write(QString key, QString value) {
    return change(std::move(key), std::move(value));
}

QCoro::Task<bool> SecretPreferences::remove(QString key) {
    return change(std::move(key), std::nullopt);
}

void SecretPreferences::warnNotPersistent(const QString& key, const QString& consequence) {
    if (m_warned.contains(key))
        return;
    m_warned.insert(key);
    m_logger.warning(QStringLiteral("no secret storage, preference [") + key + QStringLiteral("] ") + consequence,
                     m_unavailable.value_or(QString()));
}

QCoro::Task<bool> SecretPreferences::change(QString key, std::optional<QString> value) {
    // m_store may be null here, so this branch must not reach commit(). The result is true
    // although nothing was stored; persistent() tells the two cases apart.
    if (!persistent()) {
        if (value) {
            m_values.insert(key, *value);
            warnNotPersistent(key, QStringLiteral("is kept for this session only"));
        } else {
            m_values.remove(key);
        }
        co_return true;
    }
    auto self = shared_from_this();
    // Made before awaiting: GCC 12 destroys a lambda argument inside a co_await expression twice.
    auto turn = m_writes.run([self, key, value] { return self->commit(key, value); });
    co_return co_await std::move(turn);
}

QCoro::Task<bool> SecretPreferences::commit(QString key, std::optional<QString> value) {
    auto self = shared_from_this();
    // The change is made on a copy, and m_values takes it over only after the store accepted it,
    // so a failed write leaves the old values readable. Two overlapping commits would start from
    // the same map and the later one would undo the earlier, hence the queue in change().
    QHash<QString, QString> next = m_values;
    if (value)
        next.insert(key, *value);
    else if (!next.remove(key))
        co_return true;
    SecretStore::Result<void> result;
    // Removing the last key deletes the entry instead of storing an empty object.
    if (next.isEmpty())
        result = co_await m_store->remove(storeKey.toString());
    else
        result = co_await m_store->write(storeKey.toString(), encode(next));
    if (!result) {
        m_logger.warning(QStringLiteral("error writing secret preferences"), result.error().message);
        co_return false;
    }
    m_values = std::move(next);
    co_return true;
}

} // namespace zelno
