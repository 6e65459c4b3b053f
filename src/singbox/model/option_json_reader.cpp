/*
 * Reads typed members out of one JSON object and reports the first bad one by throwing Error with
 * the key and the problem. The typed readers for required members go through member, which handles
 * absence, then check the JSON type before converting. Whole seconds build on integer, which in
 * turn uses truncatedInteger for range-checked conversion. The reader holds a reference to the
 * object, so the JSON must outlive it.
 */
#include "singbox/model/option_json_reader.h"

#include "core/utils/optional_range_json_converter.h"

#include <cmath>
#include <limits>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 microsPerSecond = 1'000'000;

// Gives the number as a signed 64-bit value, dropping any fraction toward zero (2.9 becomes 2,
// -1.9 becomes -1). Nothing comes back for a value out of range or not a number.
std::optional<qint64> truncatedInteger(const Json& value) {
    // The library counts unsigned numbers as integers too, so they are excluded here and get their
    // own upper-bound check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_float()) {
        // Truncating before the bounds test means the test sees exactly the value that will be
        // cast; casting a double outside the target range is undefined.
        const double number = std::trunc(value.get<double>());
        // 2^63 is exactly representable; everything below it converts without overflow.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    return std::nullopt;
}

} // namespace

OptionJsonReader::OptionJsonReader(const Json& object)
    : object_(object) {
    // Checked up front because the later key lookups assume an object.
    if (!object_.is_object())
        throw Error{QStringLiteral("expected a JSON object")};
}

const Json& OptionJsonReader::member(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end())
        fail(key, QStringLiteral("is missing"));
    return *found;
}

// Puts the quoted key before the problem, so problem texts are written as sentence endings: "port"
// is missing. It does not return, which lets callers use the checked value right after it.
void OptionJsonReader::fail(std::string_view key, const QString& problem) {
    throw Error{u'"' + QString::fromUtf8(key) + QStringLiteral("\" ") + problem};
}

QString OptionJsonReader::text(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_string())
        fail(key, QStringLiteral("is not a string"));
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<QString> OptionJsonReader::nullableText(std::string_view key) const {
    const auto found = object_.find(key);
    // Absence and an explicit null are the same here, so this looks the key up itself instead of
    // using member, which would throw.
    if (found == object_.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        fail(key, QStringLiteral("is neither a string nor null"));
    return QString::fromStdString(found->get_ref<const std::string&>());
}

bool OptionJsonReader::boolean(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_boolean())
        fail(key, QStringLiteral("is not a boolean"));
    return value.get<bool>();
}

qint64 OptionJsonReader::integer(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_number())
        fail(key, QStringLiteral("is not a number"));
    const auto number = truncatedInteger(value);
    if (!number)
        fail(key, QStringLiteral("is out of range"));
    return *number;
}

std::chrono::microseconds OptionJsonReader::seconds(std::string_view key) const {
    const qint64 whole = integer(key);
    // Tests against the limits divided by the factor, before multiplying, because signed overflow
    // is undefined. The largest accepted value is 9223372036854 seconds; one more is refused.
    if (whole > std::numeric_limits<qint64>::max() / microsPerSecond ||
        whole < std::numeric_limits<qint64>::min() / microsPerSecond)
        fail(key, QStringLiteral("is out of range"));
    return std::chrono::microseconds(whole * microsPerSecond);
}

OptionalRange OptionJsonReader::range(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_string())
        fail(key, QStringLiteral("is not a string"));
    const auto range =
        OptionalRangeJsonConverter::fromJson(QString::fromStdString(value.get_ref<const std::string&>()));
    // The converter's own explanation is appended, so the message names both the key and what was
    // wrong with the text.
    if (!range)
        fail(key, QStringLiteral("is not a range: ") + range.error());
    return *range;
}

JsonMap OptionJsonReader::map(std::string_view key) const {
    const auto& value = member(key);
    if (!value.is_object())
        fail(key, QStringLiteral("is not an object"));
    // The object check above meets JsonMap's precondition; the map gets its own copy and does not
    // depend on the reader's JSON.
    return JsonMap(value);
}

nlohmann::ordered_json nullableTextJson(const std::optional<QString>& text) {
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

} // namespace zelno
