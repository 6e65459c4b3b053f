/*
 * Turns the text of a profile into a JSON configuration and lists the proxy outbounds in one. A
 * text that starts with a brace is parsed as JSON and has its outbounds checked; any other is read
 * as share links, one a line, first as it stands and then decoded from Base64. Links become a
 * configuration that holds only an "outbounds" list, with tags made unique, whereas a JSON
 * configuration with a repeated tag is refused. Failures come back as error values, and the cancel
 * error is told apart by its text.
 */
#include "profile_config.h"

#include "core/utils/bounded_json.h"
#include "share_link.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace zelno::corelib {
namespace {

// Outbounds of these types are checked like the others, and their tags count as taken, but they
// are left out of the proxies.
constexpr std::array<std::string_view, 5> kNonProxyTypes{"selector", "urltest", "direct", "block", "dns"};

// Gives a view into `text`, which must outlive it. Carriage returns go too, so lines ending in
// "\r\n" read the same as those ending in "\n".
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// How often the line loop asks whether the client still waits: often enough to stop within milliseconds.
constexpr std::size_t kLinesPerCancelCheck = 256;

// Gives each outbound a tag of its own: a taken tag gets the first free " 2", " 3", ... suffix. Each tag remembers
// the suffix to try next; the suffixes below it are taken for good, so a run of equal names costs one look-up each.
class UniqueTags final {
public:
    std::string claim(const std::string& tag) {
        if (used_.insert(tag).second) {
            return tag;
        }
        // `next` refers to the stored counter, so its steps last beyond this call. For the tags
        // "a", "a", "a 2", "a" the results are "a", "a 2", "a 2 2", "a 3": the third finds its
        // name taken by the second, and the fourth starts at 3.
        for (auto& next = nextSuffix_.try_emplace(tag, 2).first->second;; ++next) {
            auto candidate = tag + " " + std::to_string(next);
            if (used_.insert(candidate).second) {
                // Returning skips the loop's own increment, so the suffix just used is stepped
                // over here.
                ++next;
                return candidate;
            }
        }
    }

private:
    std::unordered_set<std::string> used_;
    std::unordered_map<std::string, int> nextSuffix_;
};

std::string tooBig(std::size_t bytes) {
    return "the profile is " + std::to_string(bytes) + " bytes long, longer than " + std::to_string(kMaxProfileBytes) +
           " bytes";
}

std::string tooMany() {
    return "the profile has more than " + std::to_string(kMaxOutbounds) + " outbounds";
}

std::string tooLong(const std::string& what, std::size_t bytes) {
    return what + " of the profile is " + std::to_string(bytes) + " bytes long, longer than " +
           std::to_string(kMaxFieldBytes) + " bytes";
}

// The first text (key or value) in `value` longer than a field may be, and its length.
std::optional<std::size_t> overlongText(const nlohmann::ordered_json& value) {
    // Goes depth first and stops at the first text that is too long, looking at a key before its
    // value. Lengths are in bytes, and one of exactly kMaxFieldBytes still passes. Numbers,
    // booleans and null hold no text.
    if (value.is_string()) {
        const auto size = value.get_ref<const std::string&>().size();
        return size > kMaxFieldBytes ? std::optional(size) : std::nullopt;
    }
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (key.size() > kMaxFieldBytes) {
                return key.size();
            }
            if (const auto size = overlongText(member)) {
                return size;
            }
        }
    } else if (value.is_array()) {
        for (const auto& member : value) {
            if (const auto size = overlongText(member)) {
                return size;
            }
        }
    }
    return std::nullopt;
}

std::expected<nlohmann::ordered_json, std::string> configFromLinks(std::string_view content,
                                                                   const CancelCheck& cancelled) {
    auto outbounds = nlohmann::ordered_json::array();
    UniqueTags tags;
    for (std::size_t lines = 0; !content.empty(); ++lines) {
        if (lines % kLinesPerCancelCheck == 0 && cancelled && cancelled()) {
            return std::unexpected(std::string(kParseCancelled));
        }
        const auto end = content.find('\n');
        const auto line = trimmed(content.substr(0, end));
        // Without a further newline `end` is npos, and npos + 1 wraps to 0: the same text would be
        // read again without end.
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        // Comes after the comment test, so a long comment is passed over while any other line of
        // that length fails the whole text.
        if (line.size() > kMaxFieldBytes) {
            return std::unexpected(tooLong("a line", line.size()));
        }
        // A line that gives no outbound is passed over, so one unsupported link does not cost the
        // client the rest.
        if (auto outbound = parseShareLink(line)) {
            // Tested before adding, so exactly kMaxOutbounds links are accepted and the next one
            // fails.
            if (outbounds.size() == kMaxOutbounds) {
                return std::unexpected(tooMany());
            }
            (*outbound)["tag"] = tags.claim((*outbound)["tag"].get<std::string>());
            outbounds.push_back(std::move(*outbound));
        }
    }
    // This is the usual result for a Base64 text read as plain lines, and it leads
    // configFromProfile to decode the text and try again.
    if (outbounds.empty()) {
        return std::unexpected(std::string("no supported outbound in the profile"));
    }
    return nlohmann::ordered_json{{"outbounds", std::move(outbounds)}};
}

std::expected<OutboundEntry, std::string> entryOf(const nlohmann::ordered_json& outbound) {
    if (!outbound.is_object()) {
        return std::unexpected(std::string("an outbound is not an object"));
    }
    // A member that is missing or not a string reads as empty, so a numeric "tag" is reported as
    // lacking.
    const auto text = [&](const char* key) -> std::string {
        const auto it = outbound.find(key);
        return it != outbound.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    OutboundEntry entry{text("tag"), text("type"), text("server"), 0};
    if (entry.tag.empty() || entry.type.empty()) {
        return std::unexpected(std::string("an outbound lacks its \"type\" or \"tag\""));
    }
    if (const auto port = outbound.find("server_port"); port != outbound.end()) {
        // The parser stores whole numbers from 0 up as unsigned, so this refuses negative numbers,
        // fractions and quoted ports. An outbound without the member keeps port 0.
        if (!port->is_number_unsigned() || port->get<std::uint64_t>() > 65535) {
            return std::unexpected("outbound \"" + entry.tag + "\" has an invalid \"server_port\"");
        }
        entry.port = port->get<std::uint32_t>();
    }
    return entry;
}

} // namespace

std::expected<nlohmann::ordered_json, std::string> parseConfigText(std::string_view text) {
    // The length is tested before parsing, so an oversized text costs no parse.
    if (text.size() > kMaxProfileBytes) {
        return std::unexpected(tooBig(text.size()));
    }
    auto config = parseBoundedJson<nlohmann::ordered_json>(text, kMaxProfileValues);
    if (!config) {
        // The parser reports its errors as text only, so the value limit is recognised by
        // comparing with the message it would give.
        if (config.error() == tooManyJsonValues(kMaxProfileValues)) {
            return std::unexpected("the profile holds more than " + std::to_string(kMaxProfileValues) + " JSON values");
        }
        return std::unexpected("invalid JSON " + config.error());
    }
    return config;
}

std::expected<nlohmann::ordered_json, std::string> configFromProfile(std::string_view content,
                                                                     const CancelCheck& cancelled) {
    const auto text = trimmed(content);
    if (text.size() > kMaxProfileBytes) {
        return std::unexpected(tooBig(text.size()));
    }
    if (!text.starts_with('{')) {
        auto links = configFromLinks(text, cancelled);
        // A cancelled read ends here: the client no longer waits, so decoding and reading again
        // would be wasted work.
        if (links || links.error() == kParseCancelled) {
            return links;
        }
        // Many providers send the whole list of links as one Base64 text.
        if (const auto decoded = decodeBase64Body(text)) {
            if (auto decodedLinks = configFromLinks(*decoded, cancelled);
                decodedLinks || decodedLinks.error() == kParseCancelled) {
                return decodedLinks;
            }
        }
        // When the decoded text gives no links either, the error is the one for the text as it
        // came.
        return links;
    }
    auto config = parseConfigText(text);
    if (!config) {
        return config;
    }
    // Called for its checks alone: the list is dropped, and the configuration goes back whole,
    // with its other members and non-proxy outbounds.
    if (const auto outbounds = proxyOutbounds(*config); !outbounds) {
        return std::unexpected(outbounds.error().message);
    }
    return config;
}

std::expected<std::vector<OutboundEntry>, ConfigError> proxyOutbounds(const nlohmann::ordered_json& config) {
    // The order matters: indexing a const object by a key it lacks is undefined, so the member's
    // presence is settled first.
    if (!config.is_object() || !config.contains("outbounds") || !config["outbounds"].is_array()) {
        return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, "configuration has no \"outbounds\" list"});
    }
    if (config["outbounds"].size() > kMaxOutbounds) {
        return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, tooMany()});
    }
    std::vector<OutboundEntry> proxies;
    std::set<std::string> tags;
    for (const auto& outbound : config["outbounds"]) {
        // Runs before entryOf because the errors further down quote the tag, whose length is
        // bounded by then.
        if (const auto size = overlongText(outbound)) {
            return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, tooLong("a text in an outbound", *size)});
        }
        auto entry = entryOf(outbound);
        if (!entry) {
            return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, entry.error()});
        }
        // Tags are compared across all types: a selector and a proxy of the same name clash. The
        // set takes a copy, since the entry may be moved into the result below.
        if (!tags.insert(entry->tag).second) {
            return std::unexpected(
                ConfigError{qcore::ERROR_PARSING_CONFIG, "duplicate outbound tag \"" + entry->tag + "\""});
        }
        if (std::ranges::find(kNonProxyTypes, entry->type) == kNonProxyTypes.end()) {
            proxies.push_back(std::move(*entry));
        }
    }
    // An empty list ends here as well as one with only non-proxy types; the code of its own tells
    // this from a malformed configuration.
    if (proxies.empty()) {
        return std::unexpected(ConfigError{qcore::EMPTY_CONFIGURATION, "configuration has no proxy outbound"});
    }
    return proxies;
}

} // namespace zelno::corelib
