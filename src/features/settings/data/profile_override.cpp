/*
 * Merges a profile's JSON settings into an existing object, recursing only where both sides hold
 * objects. Parsing and the type check come before the merge, so text they refuse leaves the map
 * unchanged.
 */
#include "features/settings/data/profile_override.h"

#include "core/utils/bounded_json.h"

#include <stdexcept>

namespace zelno {

namespace {

void mergeInto(nlohmann::ordered_json& target, const nlohmann::ordered_json& source) {
    for (const auto& [key, value] : source.items()) {
        auto existing = target.find(key);
        // Merging a = {x: 3} into a = {x: 1, y: 2} keeps y and gives {x: 3, y: 2}; an array or
        // null replaces the old value whole.
        if (existing != target.end() && existing->is_object() && value.is_object())
            mergeInto(*existing, value);
        else
            target[key] = value;
    }
}

} // namespace

nlohmann::ordered_json& ProfileOverride::applyProfileOverride(nlohmann::ordered_json& map, const QString& override) {
    if (!override.contains(u'{'))
        return map;
    const auto decoded = parseBoundedJson<nlohmann::ordered_json>(override.toStdString());
    if (!decoded)
        throw std::invalid_argument("the profile override is invalid JSON " + decoded.error());
    if (!decoded->is_object())
        throw std::invalid_argument("the profile override is not a JSON object");
    mergeInto(map, *decoded);
    return map;
}

} // namespace zelno
