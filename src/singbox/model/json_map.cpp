/*
 * Compares, hashes and prints JSON objects by content. Equality and hashing walk the value tree
 * recursively and must change together, because values that compare equal have to hash equally.
 * Printing keeps the stored key order, so two equal maps can give different texts.
 */
#include "singbox/model/json_map.h"

#include <QHashFunctions>
#include <cassert>
#include <functional>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

// Equal sizes plus finding each key of a in b is enough for objects, so position never matters;
// arrays are compared index by index.
bool deepEqual(const Json& a, const Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (const auto& [key, value] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !deepEqual(value, *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!deepEqual(a[i], b[i]))
                return false;
        return true;
    }
    // Reached when the kinds differ, such as an object against an array or a list against a
    // number; the plain comparison below sees scalars only.
    if (a.is_structured() || b.is_structured())
        return false;
    return a == b;
}

// Consistent with deepEqual: object members combine without order, and every number hashes by its value as a
// double because 1 and 1.0 compare equal.
std::size_t deepHash(const Json& value, std::size_t seed) {
    switch (value.type()) {
    case Json::value_t::object: {
        // Addition gives the same sum in whatever order the members come, and unsigned wrap-around
        // does no harm. Members are hashed with seed 0, and the caller's seed enters once, with
        // the sum.
        std::size_t members = 0;
        for (const auto& [key, member] : value.items())
            members += qHashMulti(0, QByteArrayView(key), deepHash(member, 0));
        return qHashMulti(seed, 1, members);
    }
    case Json::value_t::array: {
        // Each element's hash seeds the next, which makes the result depend on list order.
        std::size_t elements = qHashMulti(seed, 2);
        for (const auto& element : value)
            elements = deepHash(element, elements);
        return elements;
    }
    case Json::value_t::string:
        return qHashMulti(seed, 3, QByteArrayView(value.get_ref<const std::string&>()));
    case Json::value_t::boolean:
        return qHashMulti(seed, 4, value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Large integers may collide, as 2^53 and 2^53 + 1 become the same double; deepEqual still
        // tells them apart.
        return qHashMulti(seed, 5, value.get<double>());
    default:
        return qHashMulti(seed, 6);
    }
}

} // namespace

JsonMap::JsonMap()
    : object_(Json::object()) {}

JsonMap::JsonMap(Json object)
    : object_(std::move(object)) {
    assert(object_.is_object());
}

bool operator==(const JsonMap& a, const JsonMap& b) {
    // The identity test also makes a map equal to itself when it holds a NaN, which deepEqual
    // would reject.
    return &a == &b || deepEqual(a.object_, b.object_);
}

QString textOf(const JsonMap& map) {
    return QString::fromStdString(map.json().dump());
}

std::size_t qHash(const JsonMap& map, std::size_t seed) {
    return deepHash(map.json(), seed);
}

} // namespace zelno
