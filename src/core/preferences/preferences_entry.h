#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/shared_preferences.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>

namespace zelno {

// What log lines show in place of a secret preference's value.
inline QString secretMask() {
    return QStringLiteral("********");
}

// A value that has no stored form.
class PreferenceFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One typed preference: its key, its default, how its value T maps to and from the stored form P, and which values
// are valid. P is a text, truth value, integer, real number or list of texts (stored as one text, items joined by
// ";"). A secret entry keeps its text in the secret preferences instead of the file and never shows it in a log line.
//
//   PreferencesEntry<int> port(preferences, QStringLiteral("mixed-port"), 12334);
//   int value = port.read();
//   bool stored = co_await port.write(2080);
template <typename T, typename P = T> class PreferencesEntry {
    static_assert(std::is_same_v<P, QString> || std::is_same_v<P, bool> || std::is_same_v<P, int> ||
                      std::is_same_v<P, qint64> || std::is_same_v<P, double> || std::is_same_v<P, QStringList>,
                  "a preference is stored as a text, truth value, integer, real number or list of texts");

public:
    using MapFrom = std::function<T(const P&)>;
    // None means the value has no stored form: it cannot be written.
    using MapTo = std::function<std::optional<P>(const T&)>;
    using Validator = std::function<bool(const T&)>;

    PreferencesEntry(std::shared_ptr<SharedPreferences> preferences, QString key, T defaultValue, MapFrom mapFrom = {},
                     MapTo mapTo = {}, Validator validator = {}, bool secret = false)
        : m_preferences(std::move(preferences))
        , m_key(std::move(key))
        , m_defaultValue(std::move(defaultValue))
        , m_mapFrom(std::move(mapFrom))
        , m_mapTo(std::move(mapTo))
        , m_validator(std::move(validator))
        , m_secret(secret) {
        if (m_secret && !std::is_same_v<P, QString>)
            throw std::logic_error("a secret preference is stored as a text");
    }

    const QString& key() const { return m_key; }
    const T& defaultValue() const { return m_defaultValue; }
    bool isSecret() const { return m_secret; }

    // The stored value, or the default when nothing usable is stored: none, a value of another kind or one that
    // does not convert (both logged), or one the validator refuses (not logged). Never fails.
    T read() const {
        try {
            std::optional<T> value = readValue();
            if (!value || (m_validator && !m_validator(*value)))
                return m_defaultValue;
            return std::move(*value);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            m_logger.warning(QStringLiteral("error getting preference[") + m_key + QStringLiteral("]: ") + text, text);
            return m_defaultValue;
        }
    }

    // Validates, maps and stores `value`; true when stored. A refused value or a failed write is logged and changes
    // nothing. A failing `mapTo` fails the call.
    QCoro::Task<bool> write(T value) const { return writeCopy(*this, std::move(value)); }

    // Converts a stored form into T and writes it; the value when stored. A failing conversion fails the call.
    QCoro::Task<std::optional<T>> writeRaw(P raw) const { return writeRawCopy(*this, std::move(raw)); }

    // Removes the key; a failure is logged.
    QCoro::Task<> remove() const { return removeCopy(*this); }

private:
    // The tasks work on a copy, so they may outlive the entry they were started from.
    static QCoro::Task<bool> writeCopy(PreferencesEntry self, T value) {
        const std::optional<P> stored = self.m_mapTo ? self.m_mapTo(value) : std::optional<P>(cast<P>(value));
        self.m_logger.debug(
            QStringLiteral("updating preference [") + self.m_key + QStringLiteral("](") + typeName<T>() +
            QStringLiteral(") to [") +
            (self.m_secret ? secretMask() : (stored ? preferenceText(*stored) : QStringLiteral("null"))) + u']');
        try {
            if (self.m_validator && !self.m_validator(value)) {
                self.m_logger.warning(
                    QStringLiteral("invalid value [") + (self.m_secret ? secretMask() : preferenceText(value)) +
                    QStringLiteral("] for preference [") + self.m_key + QStringLiteral("](") + typeName<T>() + u')');
                co_return false;
            }
            if (!stored)
                throw PreferenceFormatError("Invalid Type");
            co_return co_await self.store(*stored);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            self.m_logger.warning(
                QStringLiteral("error updating preference[") + self.m_key + QStringLiteral("]: ") + text, text);
            co_return false;
        }
    }

    static QCoro::Task<std::optional<T>> writeRawCopy(PreferencesEntry self, P raw) {
        T value = self.m_mapFrom ? self.m_mapFrom(raw) : cast<T>(raw);
        auto writing = writeCopy(self, value);
        if (co_await std::move(writing))
            co_return value;
        co_return std::nullopt;
    }

    static QCoro::Task<> removeCopy(PreferencesEntry self) {
        try {
            if (self.m_secret)
                co_await self.m_preferences->removeSecret(self.m_key);
            else
                co_await self.m_preferences->remove(self.m_key);
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            self.m_logger.warning(
                QStringLiteral("error removing preference[") + self.m_key + QStringLiteral("]: ") + text, text);
        }
    }

    template <typename To, typename From> static To cast(const From& value) {
        if constexpr (std::is_same_v<To, From>)
            return value;
        else if constexpr (std::is_convertible_v<From, To>)
            return static_cast<To>(value);
        else
            throw PreferenceTypeError(
                ("type '" + typeName<From>() + "' is not a subtype of type '" + typeName<To>() + u'\'').toStdString());
    }

    std::optional<T> readValue() const {
        std::optional<P> stored = readStored();
        if (!stored)
            return std::nullopt;
        if (m_mapFrom)
            return m_mapFrom(*stored);
        return cast<T>(*stored);
    }

    std::optional<P> readStored() const {
        if constexpr (std::is_same_v<P, QString>) {
            if (m_secret)
                return m_preferences->readSecret(m_key);
            return m_preferences->getString(m_key);
        } else if constexpr (std::is_same_v<P, QStringList>) {
            const auto text = m_preferences->getString(m_key);
            if (!text)
                return std::nullopt;
            // An empty list is stored as the empty text.
            return text->isEmpty() ? QStringList() : text->split(u';');
        } else if constexpr (std::is_same_v<P, bool>) {
            return m_preferences->getBool(m_key);
        } else if constexpr (std::is_same_v<P, double>) {
            return m_preferences->getDouble(m_key);
        } else if constexpr (std::is_same_v<P, int>) {
            const auto number = m_preferences->getInt(m_key);
            if (number && (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()))
                throw PreferenceTypeError("integer out of range: " + std::to_string(*number));
            return number ? std::optional<int>(static_cast<int>(*number)) : std::nullopt;
        } else {
            return m_preferences->getInt(m_key);
        }
    }

    QCoro::Task<bool> store(const P& stored) const {
        if constexpr (std::is_same_v<P, QString>) {
            if (m_secret)
                return m_preferences->writeSecret(m_key, stored);
            return m_preferences->setString(m_key, stored);
        } else if constexpr (std::is_same_v<P, QStringList>) {
            for (const QString& item : stored)
                if (item.contains(u';'))
                    throw PreferenceFormatError("list item contains the separator \";\"");
            return m_preferences->setString(m_key, stored.join(u';'));
        } else if constexpr (std::is_same_v<P, bool>) {
            return m_preferences->setBool(m_key, stored);
        } else if constexpr (std::is_same_v<P, double>) {
            return m_preferences->setDouble(m_key, stored);
        } else {
            return m_preferences->setInt(m_key, stored);
        }
    }

    std::shared_ptr<SharedPreferences> m_preferences;
    QString m_key;
    T m_defaultValue;
    MapFrom m_mapFrom;
    MapTo m_mapTo;
    Validator m_validator;
    bool m_secret = false;
    Logger m_logger = Logger::forType<PreferencesEntry>();
};

} // namespace zelno
