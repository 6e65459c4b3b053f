/*
 * Turns a profile's text into a configuration object and lists the proxies in such an object. Text
 * that opens with a brace is parsed as JSON and then run through `proxyOutbounds` as a check;
 * other text is read as share links, first as it stands and then, if that yields none, after
 * Base64 decoding. Both ways end in an object with an "outbounds" array. Failures come back as
 * values: plain text from the parsing functions, a ConfigError with a code from `proxyOutbounds`.
 */
#include "profile_config.h"

#include "core/utils/bounded_json.h"
#include "share_link.h"

#include <algorithm>
#include <array>
#include <set>

namespace zelno::standin {
namespace {

// Used by exclusion and compared exactly: a type that is not listed counts as a proxy, even an
// unknown one, so a new kind of group has to be added here.
constexpr std::array<std::string_view, 5> kNonProxyTypes{"selector", "urltest", "direct", "block", "dns"};

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Numbers repeats from 2 until a free tag is found: "A", "A 2", "A" come out as "A", "A 2", "A 3".
// Unique tags matter because `proxyOutbounds` refuses a configuration with duplicates.
std::string uniqueTag(const std::string& tag, std::set<std::string>& used) {
    auto candidate = tag;
    for (int n = 2; used.contains(candidate); ++n) {
        candidate = tag + " " + std::to_string(n);
    }
    used.insert(candidate);
    return candidate;
}

std::expected<nlohmann::ordered_json, std::string> configFromLinks(std::string_view content) {
    auto outbounds = nlohmann::ordered_json::array();
    std::set<std::string> usedTags;
    while (!content.empty()) {
        const auto end = content.find('\n');
        const auto line = trimmed(content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        if (auto outbound = parseShareLink(line)) {
            (*outbound)["tag"] = uniqueTag((*outbound)["tag"].get<std::string>(), usedTags);
            outbounds.push_back(std::move(*outbound));
        }
    }
    if (outbounds.empty()) {
        return std::unexpected(std::string("no supported outbound in the profile"));
    }
    return nlohmann::ordered_json{{"outbounds", std::move(outbounds)}};
}

std::expected<OutboundEntry, std::string> entryOf(const nlohmann::ordered_json& outbound) {
    if (!outbound.is_object()) {
        return std::unexpected(std::string("an outbound is not an object"));
    }
    const auto text = [&](const char* key) -> std::string {
        const auto it = outbound.find(key);
        return it != outbound.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    OutboundEntry entry{text("tag"), text("type"), text("server"), 0};
    if (entry.tag.empty() || entry.type.empty()) {
        return std::unexpected(std::string("an outbound lacks its \"type\" or \"tag\""));
    }
    if (const auto port = outbound.find("server_port"); port != outbound.end()) {
        // Parsed JSON integers are unsigned unless negative, so the kind test refuses -1, 443.0
        // and "443" before the value is read, and 65536 fails the range test. An absent port
        // leaves 0, which lets outbounds without an address pass.
        if (!port->is_number_unsigned() || port->get<std::uint64_t>() > 65535) {
            return std::unexpected("outbound \"" + entry.tag + "\" has an invalid \"server_port\"");
        }
        entry.port = port->get<std::uint32_t>();
    }
    return entry;
}

} // namespace

std::expected<nlohmann::ordered_json, std::string> parseConfigText(std::string_view text) {
    auto config = parseBoundedJson<nlohmann::ordered_json>(text);
    if (!config) {
        return std::unexpected("invalid JSON " + config.error());
    }
    return config;
}

std::expected<nlohmann::ordered_json, std::string> configFromProfile(std::string_view content) {
    const auto text = trimmed(content);
    if (!text.starts_with('{')) {
        auto links = configFromLinks(text);
        if (links) {
            return links;
        }
        // Many providers send the whole list of links as one Base64 text.
        if (const auto decoded = decodeBase64Body(text)) {
            if (auto decodedLinks = configFromLinks(*decoded)) {
                return decodedLinks;
            }
        }
        // Neither reading gave a link, so the error of the first attempt is returned; empty
        // content ends here too.
        return links;
    }
    auto config = parseConfigText(text);
    if (!config) {
        return config;
    }
    // Run only for its checks: the list is dropped and the whole configuration, groups included,
    // is returned. Of the error only the message survives, since this function's error type has no
    // place for a code.
    if (const auto outbounds = proxyOutbounds(*config); !outbounds) {
        return std::unexpected(outbounds.error().message);
    }
    return config;
}

std::expected<std::vector<OutboundEntry>, ConfigError> proxyOutbounds(const nlohmann::ordered_json& config) {
    if (!config.is_object() || !config.contains("outbounds") || !config["outbounds"].is_array()) {
        return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, "configuration has no \"outbounds\" list"});
    }
    std::vector<OutboundEntry> proxies;
    std::set<std::string> tags;
    for (const auto& outbound : config["outbounds"]) {
        auto entry = entryOf(outbound);
        if (!entry) {
            return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, entry.error()});
        }
        // Tags are checked before the type is looked at, so a proxy may not share its tag even
        // with a group or a direct outbound.
        if (!tags.insert(entry->tag).second) {
            return std::unexpected(
                ConfigError{qcore::ERROR_PARSING_CONFIG, "duplicate outbound tag \"" + entry->tag + "\""});
        }
        if (std::ranges::find(kNonProxyTypes, entry->type) == kNonProxyTypes.end()) {
            proxies.push_back(std::move(*entry));
        }
    }
    if (proxies.empty()) {
        return std::unexpected(ConfigError{qcore::EMPTY_CONFIGURATION, "configuration has no proxy outbound"});
    }
    return proxies;
}

} // namespace zelno::standin
