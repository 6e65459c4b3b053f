#include "features/profile/model/profile_json.h"

#include "core/utils/bounded_json.h"

#include <stdexcept>
#include <string>

namespace zelno {

nlohmann::ordered_json parseProfileJson(const QString& text) {
    auto parsed = parseBoundedJson<nlohmann::ordered_json>(text.toStdString());
    if (parsed)
        return std::move(*parsed);
    const std::string& reason = parsed.error();
    if (reason.starts_with("nested"))
        throw std::runtime_error("JSON " + reason);
    if (reason.starts_with("at byte"))
        throw std::runtime_error("invalid JSON " + reason);
    // Whatever else the parser refuses is a number it cannot hold.
    throw std::runtime_error("invalid JSON: a number out of range");
}

} // namespace zelno
