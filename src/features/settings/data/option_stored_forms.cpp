/*
 * Converts option values between their typed form and the form kept in the preference store, and
 * checks candidate values. Text that names no region or range raises PreferenceFormatError, while
 * JSON of the wrong type raises PreferenceTypeError before any conversion. Neither path
 * substitutes a default here; that is left to the caller.
 */
#include "features/settings/data/option_stored_forms.h"

#include "core/utils/validators.h"

#include <limits>

namespace zelno {

namespace {

OptionalRange parseRange(const QString& text, bool allowEmpty) {
    auto range = OptionalRange::parse(text, allowEmpty);
    if (!range)
        throw PreferenceFormatError(range.error().toStdString());
    return *range;
}

// The type names that the options file's values carry, as the error text names them.
QString jsonTypeName(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return QStringLiteral("String");
    case nlohmann::json::value_t::boolean:
        return QStringLiteral("bool");
    case nlohmann::json::value_t::number_integer:
    // The JSON library parses non-negative integers as unsigned, so both kinds must be reported
    // under one name.
    case nlohmann::json::value_t::number_unsigned:
        return QStringLiteral("int");
    case nlohmann::json::value_t::number_float:
        return QStringLiteral("double");
    case nlohmann::json::value_t::array:
        return QStringLiteral("List<dynamic>");
    case nlohmann::json::value_t::object:
        return QStringLiteral("Map<String, dynamic>");
    default:
        return QStringLiteral("Null");
    }
}

// Names only the two types, so a secret option's value cannot reach the error text.
[[noreturn]] void failType(const nlohmann::json& value, const QString& expected) {
    throw PreferenceTypeError(
        ("type '" + jsonTypeName(value) + "' is not a subtype of type '" + expected + u'\'').toStdString());
}

} // namespace

QString regionToStored(const Region& region) {
    return regionName(region);
}

Region regionFromStored(const QString& text) {
    if (const auto region = regionFromName(text))
        return *region;
    throw PreferenceFormatError("Region has no value named \"" + text.toStdString() + '"');
}

QString rangeToStored(const OptionalRange& range) {
    return range.format();
}

OptionalRange rangeFromStored(const QString& text) {
    return parseRange(text, false);
}

OptionalRange rangeOrEmptyFromStored(const QString& text) {
    return parseRange(text, true);
}

// Whole seconds are kept and the fraction is cut toward zero: 1,500,000 microseconds is stored as
// 1 and reads back as 1,000,000.
qint64 secondsToStored(const std::chrono::microseconds& interval) {
    return std::chrono::duration_cast<std::chrono::seconds>(interval).count();
}

std::chrono::microseconds secondsFromStored(const qint64& seconds) {
    return std::chrono::seconds(seconds);
}

std::optional<QString> optionalTextToStored(const std::optional<QString>& text) {
    return text;
}

// Any stored text, even an empty one, becomes a present value; null therefore never comes out of
// this conversion.
std::optional<QString> optionalTextFromStored(const QString& text) {
    return text;
}

bool isPortNumber(const qint64& port) {
    return isPort(QString::number(port));
}

bool isNotBlank(const QString& text) {
    return !text.trimmed().isEmpty();
}

bool isTestUrl(const QString& text) {
    return isNotBlank(text) && isUrl(text);
}

template <> QString storedFormFromJson<QString>(const nlohmann::json& value) {
    if (!value.is_string())
        failType(value, QStringLiteral("String"));
    return QString::fromStdString(value.get<std::string>());
}

template <> bool storedFormFromJson<bool>(const nlohmann::json& value) {
    if (!value.is_boolean())
        failType(value, QStringLiteral("bool"));
    return value.get<bool>();
}

// Accepts integers only: 9000 passes, while 9000.0 is a floating-point number in JSON and fails as
// "double".
template <> qint64 storedFormFromJson<qint64>(const nlohmann::json& value) {
    // Checked first because is_number_integer also holds for unsigned numbers, and get would then
    // wrap the value to a negative one. 9223372036854775807 passes; 9223372036854775808 is
    // refused.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw PreferenceTypeError("integer out of range");
    if (!value.is_number_integer())
        failType(value, QStringLiteral("int"));
    return value.get<qint64>();
}

} // namespace zelno
