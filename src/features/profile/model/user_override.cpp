/*
 * Writes a UserOverride as JSON text and reads it back. Reading goes through small helpers that
 * treat an absent key and a null one alike, and that throw through wrongKind, naming the key, when
 * a value is of another kind. A result is therefore returned only when the whole object could be
 * read.
 */
#include "features/profile/model/user_override.h"

#include "features/profile/model/profile_json.h"
#include "features/profile/model/whole_number.h"
#include "state/text_form.h"

#include <limits>
#include <stdexcept>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

template <typename T> Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json();
}

[[noreturn]] void wrongKind(const char* key) {
    throw std::invalid_argument(std::string("the user override's \"") + key + "\" holds the wrong kind of value");
}

// The member `key`, or null when it is absent.
const Json& member(const Json& object, const char* key) {
    // Static, because a reference to it is returned. Callers need just one is_null test for both
    // an absent key and a stored null.
    static const Json null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

// Only true and false are taken; a 0, a 1 or the text "true" throws.
std::optional<bool> optionalBool(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        wrongKind(key);
    return value.get<bool>();
}

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (value.is_null())
        return std::nullopt;
    // Has to come before the is_number_integer test, which is true for unsigned numbers as well.
    // Read as signed, 9223372036854775808 would turn negative; here it is held at
    // 9223372036854775807.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                          : qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    // 12.9 gives 12, and 1e30 is held at the largest 64-bit value.
    if (value.is_number_float())
        return truncatedToInteger(value.get<double>());
    wrongKind(key);
}

} // namespace

// The JSON type keeps keys in the order they are assigned, so the order of these lines is the
// order in the text.
QString UserOverride::toStr() const {
    Json json;
    json["version"] = version;
    // Does not use orNull, because the JSON library stores its strings as std::string and not as
    // QString.
    json["name"] = name ? Json(name->toStdString()) : Json();
    json["isAutoUpdateDisable"] = isAutoUpdateDisable;
    json["updateInterval"] = orNull(updateInterval);
    json["enableWarp"] = orNull(enableWarp);
    json["enablePsiphon"] = orNull(enablePsiphon);
    json["enableFragment"] = orNull(enableFragment);
    return QString::fromStdString(json.dump());
}

std::optional<UserOverride> UserOverride::fromStr(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const Json json = parseProfileJson(*text);
    if (!json.is_object())
        throw std::invalid_argument("the user override is not a JSON object");
    // Checked for its kind only. The number is not copied, so a stored 3 comes back as the default
    // 1.
    const Json& version = member(json, "version");
    if (!version.is_null() && !version.is_number_integer())
        wrongKind("version");
    UserOverride result;
    const Json& name = member(json, "name");
    if (!name.is_null()) {
        if (!name.is_string())
            wrongKind("name");
        result.name = QString::fromStdString(name.get<std::string>());
    }
    // The one flag without an unset state: absent or null means false, while the other flags stay
    // none.
    result.isAutoUpdateDisable = optionalBool(json, "isAutoUpdateDisable").value_or(false);
    result.updateInterval = optionalInteger(json, "updateInterval");
    result.enableWarp = optionalBool(json, "enableWarp");
    result.enablePsiphon = optionalBool(json, "enablePsiphon");
    result.enableFragment = optionalBool(json, "enableFragment");
    return result;
}

QString textOf(const UserOverride& override) {
    return QStringLiteral("UserOverride(version: ") + QString::number(override.version) + QStringLiteral(", name: ") +
           describe(override.name) + QStringLiteral(", isAutoUpdateDisable: ") +
           describe(override.isAutoUpdateDisable) + QStringLiteral(", updateInterval: ") +
           describe(override.updateInterval) + QStringLiteral(", enableWarp: ") + describe(override.enableWarp) +
           QStringLiteral(", enablePsiphon: ") + describe(override.enablePsiphon) +
           QStringLiteral(", enableFragment: ") + describe(override.enableFragment) + u')';
}

} // namespace zelno
