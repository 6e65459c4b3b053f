#pragma once

#include "core/logger/type_name.h"
#include "core/preferences/preferences_entry.h"
#include "core/preferences/preferences_notifier.h"
#include "core/utils/optional_range.h"
#include "core/utils/region.h"
#include "singbox/model/option_enum.h"

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelno {

template <> struct TypeName<std::chrono::microseconds> {
    static QString get() { return QStringLiteral("Duration"); }
};

// How the option entries keep their values in the preference store. A stored form that names no value fails with
// PreferenceFormatError, which the entry turns into its default when reading.

template <OptionEnum E> QString enumToStored(const E& value) {
    return QString::fromUtf8(storedForm(value));
}

template <OptionEnum E> E enumFromStored(const QString& text) {
    if (const auto value = fromStored<E>(text))
        return *value;
    throw PreferenceFormatError(std::string(OptionEnumTraits<E>::typeName) + " has no value stored as \"" +
                                text.toStdString() + '"');
}

// The preference of an enumeration kept under its stored name:
//   enumPreference(QStringLiteral("log-level"), LogLevel::warn)
template <OptionEnum E> PreferenceOptions<E, QString> enumPreference(QString key, E defaultValue) {
    return {
        .key = std::move(key), .defaultValue = defaultValue, .mapFrom = enumFromStored<E>, .mapTo = enumToStored<E>};
}

QString regionToStored(const Region& region);
Region regionFromStored(const QString& text);

QString rangeToStored(const OptionalRange& range);
// The TLS ranges: the empty text is no range.
OptionalRange rangeFromStored(const QString& text);
// The WARP noise ranges: the empty text is a range without bounds.
OptionalRange rangeOrEmptyFromStored(const QString& text);

qint64 secondsToStored(const std::chrono::microseconds& interval);
std::chrono::microseconds secondsFromStored(const qint64& seconds);

std::optional<QString> optionalTextToStored(const std::optional<QString>& text);
std::optional<QString> optionalTextFromStored(const QString& text);

// Ports from 1 to 65535, checked on their decimal text.
bool isPortNumber(const qint64& port);
bool isNotBlank(const QString& text);
bool isTestUrl(const QString& text);

// A value read from an options file as the stored form P, which it must already be: a JSON string for a text, a
// boolean for a truth value, an integer for a number. Anything else fails with PreferenceTypeError naming the two
// types, never the value.
template <typename P> P storedFormFromJson(const nlohmann::json& value);
template <> QString storedFormFromJson<QString>(const nlohmann::json& value);
template <> bool storedFormFromJson<bool>(const nlohmann::json& value);
template <> qint64 storedFormFromJson<qint64>(const nlohmann::json& value);

} // namespace zelno
