#include "features/profile/model/profile_json.h"

#include <stdexcept>
#include <string>

namespace zelno {

namespace {

constexpr int kMaxDepth = 100;

struct TooDeep {};

} // namespace

nlohmann::ordered_json parseProfileJson(const QString& text) {
    const std::string bytes = text.toStdString();
    try {
        return nlohmann::ordered_json::parse(bytes, [](int depth, nlohmann::json::parse_event_t, auto&) {
            if (depth > kMaxDepth)
                throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw std::runtime_error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    } catch (const nlohmann::json::parse_error& error) {
        throw std::runtime_error("invalid JSON at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::exception&) {
        // Its text quotes the offending number.
        throw std::runtime_error("invalid JSON: a number out of range");
    }
}

} // namespace zelno
