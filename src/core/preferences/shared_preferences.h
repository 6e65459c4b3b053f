#pragma once

#include "core/logger/logger.h"
#include "core/preferences/secret_preferences.h"
#include "core/preferences/task_sequence.h"
#include "platform/secret_store.h"
#include "state/providers.h"

#include <QSet>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zelno {

// A stored preference value: a truth value, an integer, a real number or a text.
using PreferenceValue = std::variant<bool, qint64, double, QString>;

// A stored value read as a kind it is not.
class PreferenceTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The app's preferences: values under text keys, held in memory and written through to one JSON file. Every write
// replaces the file atomically, with permissions for the user alone, one write after another in the order they were
// made; a write that fails changes nothing, in memory or on disk. File work runs off the UI thread.
class SharedPreferences final : public std::enable_shared_from_this<SharedPreferences> {
public:
    static constexpr QStringView fileName = u"shared_preferences.json";
    static QString filePathIn(const QString& directory);

    // Reads the file (none yet is an empty store) and the secret preferences. Fails when the file cannot be read or
    // holds no JSON object. `secretStore` may be null.
    static QCoro::Task<std::shared_ptr<SharedPreferences>> open(QString filePath,
                                                                std::shared_ptr<SecretStore> secretStore);
    // Moves an unusable file out of the way by adding ".bad" to its name (replacing an older one), so nothing in it
    // is lost and a fresh store can be opened. True when the path is free afterwards.
    static bool setAside(const QString& filePath);

    const QString& filePath() const { return m_filePath; }
    bool contains(const QString& key) const;

    // None when the key holds nothing; the typed reads fail with PreferenceTypeError on a value of another kind.
    std::optional<PreferenceValue> get(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;

    // Each completes with whether the value is now stored; a failure is logged.
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setBool(QString key, bool value);
    QCoro::Task<bool> setInt(QString key, qint64 value);
    QCoro::Task<bool> setDouble(QString key, double value);
    QCoro::Task<bool> remove(QString key);
    // Completes when every write made before it has finished; the exit path awaits it so no change is lost.
    QCoro::Task<> flush();

    // Secret keys: the value comes from the secret preferences; a plain copy still in the file is read and then
    // moved there (and removed from the file).
    std::optional<QString> readSecret(const QString& key);
    QCoro::Task<bool> writeSecret(QString key, QString value);
    QCoro::Task<bool> removeSecret(QString key);
    SecretPreferences& secrets() { return *m_secrets; }

    SharedPreferences(QString filePath, nlohmann::ordered_json data, std::shared_ptr<SecretPreferences> secrets);

private:
    template <typename T> std::optional<T> getAs(const QString& key) const;
    QCoro::Task<bool> change(QString key, std::optional<nlohmann::ordered_json> value);
    QCoro::Task<bool> commit(QString key, std::optional<nlohmann::ordered_json> value);
    void moveOutOfFile(const QString& key, std::optional<QString> plainValue);

    QString m_filePath;
    nlohmann::ordered_json m_data;
    std::shared_ptr<SecretPreferences> m_secrets;
    TaskSequence m_writes;
    QSet<QString> m_moving;
    Logger m_logger{QStringLiteral("preferences")};
};

// "bool", "int", "double" or "String".
QString preferenceKindName(const PreferenceValue& value);

// The opened store. If the file cannot be opened it is set aside and a fresh store opened; only a second failure
// fails the provider.
QCoro::Task<std::shared_ptr<SharedPreferences>> openSharedPreferences(Ref& ref);

ZELNO_ASYNC_STATE_INSTANCES(extern, std::shared_ptr<SharedPreferences>)
ZELNO_FUTURE_PROVIDER_INSTANCES(extern, std::shared_ptr<SharedPreferences>)

extern const FutureProvider<std::shared_ptr<SharedPreferences>> sharedPreferencesProvider;

} // namespace zelno
