#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace zelno {

// A profile's own option settings laid over the option record's JSON object.
class ProfileOverride final {
public:
    ProfileOverride() = delete;

    // With "{" in `override`, decodes it as a JSON object and merges it into `map` member by member: two objects
    // under the same key merge the same way, any other value replaces or adds the member. Without "{" `map` stays as
    // it is. Changes `map` in place and returns it; throws when the text is no JSON or no object.
    static nlohmann::ordered_json& applyProfileOverride(nlohmann::ordered_json& map, const QString& override);
};

} // namespace zelno
