#pragma once

// The one way JSON from outside the program is parsed: files, the clipboard, profile overrides, HTTP answers, the
// secret storage and, in the core library, requests and profiles. Shared by the app and the core library, so it needs
// nlohmann::json and nothing else.

#include <cstddef>
#include <expected>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zelno {

// Deeper JSON is refused before anything copies it: copying, printing, comparing and merging JSON recurse once per
// level, and text nested without end would exhaust the stack.
inline constexpr int kMaxJsonDepth = 100;

// No bound on the count of values.
inline constexpr std::size_t kUnboundedJsonValues = std::numeric_limits<std::size_t>::max();

// The reason parseBoundedJson gives for text of more than `maxValues` values.
inline std::string tooManyJsonValues(std::size_t maxValues) {
    return "with more than " + std::to_string(maxValues) + " values";
}

namespace detail {

struct JsonTooDeep {};
struct JsonTooLarge {};

// nlohmann's DOM builder behind a depth check. Not a parser callback: with one, nlohmann looks through every earlier
// sibling for a discarded value each time an object ends, which is quadratic in the length of an array of objects
// (a profile with 30,000 outbounds took seconds).
template <typename Json> class DepthCappedJsonBuilder {
public:
    DepthCappedJsonBuilder(Json& result, std::size_t maxValues)
        : m_builder(result)
        , m_valuesLeft(maxValues) {}

    bool null() { return enter() && m_builder.null(); }
    bool boolean(bool value) { return enter() && m_builder.boolean(value); }
    bool number_integer(typename Json::number_integer_t value) { return enter() && m_builder.number_integer(value); }
    bool number_unsigned(typename Json::number_unsigned_t value) { return enter() && m_builder.number_unsigned(value); }
    bool number_float(typename Json::number_float_t value, const typename Json::string_t& text) {
        return enter() && m_builder.number_float(value, text);
    }
    bool string(typename Json::string_t& value) { return enter() && m_builder.string(value); }
    bool binary(typename Json::binary_t& value) { return enter() && m_builder.binary(value); }
    bool key(typename Json::string_t& value) { return enter() && m_builder.key(value); }
    bool start_object(std::size_t size) {
        enter();
        ++m_depth;
        return m_builder.start_object(size);
    }
    bool start_array(std::size_t size) {
        enter();
        ++m_depth;
        return m_builder.start_array(size);
    }
    bool end_object() {
        --m_depth;
        return m_builder.end_object();
    }
    bool end_array() {
        --m_depth;
        return m_builder.end_array();
    }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& lastToken, const Exception& error) {
        return m_builder.parse_error(position, lastToken, error);
    }

private:
    // A value, key or container inside more than kMaxJsonDepth containers is refused, and so is one past the count.
    bool enter() {
        if (m_depth > kMaxJsonDepth)
            throw JsonTooDeep{};
        if (m_valuesLeft-- == 0)
            throw JsonTooLarge{};
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    int m_depth = 0;
    std::size_t m_valuesLeft;
};

} // namespace detail

// The JSON value of `text`, or why there is none: "at byte <n>" for a syntax error, "nested deeper than 100 levels",
// tooManyJsonValues past `maxValues` values (keys and containers count as values: each costs about as much as a
// small value), "with a number out of range" (such as 1e999), "that cannot be read" for anything else the parser
// refuses. The reason never quotes the text, which may hold secrets. Never throws.
template <typename Json = nlohmann::json>
std::expected<Json, std::string> parseBoundedJson(std::string_view text, std::size_t maxValues = kUnboundedJsonValues) {
    try {
        Json result;
        detail::DepthCappedJsonBuilder<Json> builder(result, maxValues);
        Json::sax_parse(text, &builder);
        return result;
    } catch (const detail::JsonTooDeep&) {
        return std::unexpected("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } catch (const detail::JsonTooLarge&) {
        return std::unexpected(tooManyJsonValues(maxValues));
    } catch (const nlohmann::json::parse_error& error) {
        return std::unexpected("at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::out_of_range&) {
        return std::unexpected(std::string("with a number out of range"));
    } catch (const nlohmann::json::exception&) {
        return std::unexpected(std::string("that cannot be read"));
    }
}

} // namespace zelno
