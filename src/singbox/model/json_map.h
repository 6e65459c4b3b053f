#pragma once

#include <QString>
#include <cstddef>
#include <nlohmann/json.hpp>

namespace zelno {

// An immutable JSON object compared by content: key order inside objects does not matter, list order does.
class JsonMap {
public:
    JsonMap();
    // The value must be a JSON object.
    explicit JsonMap(nlohmann::ordered_json object);

    const nlohmann::ordered_json& json() const { return object_; }

    friend bool operator==(const JsonMap& a, const JsonMap& b);

private:
    nlohmann::ordered_json object_;
};

QString textOf(const JsonMap& map);
std::size_t qHash(const JsonMap& map, std::size_t seed = 0);

} // namespace zelno
