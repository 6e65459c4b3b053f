#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zelno::standin {

// Deeper JSON from outside is refused: copying, printing and comparing JSON recurse once per level, and text nested
// without end would exhaust a server thread's stack.
inline constexpr int kMaxJsonDepth = 100;

// Parses JSON text nested at most kMaxJsonDepth levels deep; the error says where or why it is not.
template <typename Json> std::expected<Json, std::string> parseBoundedJson(std::string_view text) {
    struct TooDeep {};
    try {
        return Json::parse(text, [](int depth, nlohmann::json::parse_event_t, Json&) {
            if (depth > kMaxJsonDepth) {
                throw TooDeep{};
            }
            return true;
        });
    } catch (const nlohmann::json::parse_error& error) {
        return std::unexpected("at byte " + std::to_string(error.byte));
    } catch (const TooDeep&) {
        return std::unexpected("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
}

} // namespace zelno::standin
