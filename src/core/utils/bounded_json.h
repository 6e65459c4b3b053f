#pragma once

// The one way JSON from outside the program is parsed: files, the clipboard, profile overrides, HTTP answers, the
// secret storage and, in the stand-in core, requests and profiles. Shared by the app and the stand-in, so it needs
// nlohmann::json and nothing else.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zelno {

// Deeper JSON is refused before anything copies it: copying, printing, comparing and merging JSON recurse once per
// level, and text nested without end would exhaust the stack.
inline constexpr int kMaxJsonDepth = 100;

// The JSON value of `text`, or why there is none: "at byte <n>" for a syntax error, "nested deeper than 100 levels",
// "with a number out of range" (such as 1e999), "that cannot be read" for anything else the parser refuses. The
// reason never quotes the text, which may hold secrets. Never throws.
template <typename Json = nlohmann::json> std::expected<Json, std::string> parseBoundedJson(std::string_view text) {
    struct TooDeep {};
    try {
        return Json::parse(text, [](int depth, nlohmann::json::parse_event_t, Json&) {
            if (depth > kMaxJsonDepth)
                throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        return std::unexpected("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } catch (const nlohmann::json::parse_error& error) {
        return std::unexpected("at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::out_of_range&) {
        return std::unexpected(std::string("with a number out of range"));
    } catch (const nlohmann::json::exception&) {
        return std::unexpected(std::string("that cannot be read"));
    }
}

} // namespace zelno
