/*
 * Checks an option record against a table of known members and masks its secrets for reporting.
 * Both entry points parse the text themselves and share no state. checkOptions walks the table,
 * tests each member that is present with fits, and builds its error from the key and kindName, so
 * no value gets into the message. maskOptionSecrets works on its own parsed copy and changes the
 * values at a fixed list of JSON pointers before writing it out again.
 */
#include "option_check.h"

#include "core/utils/bounded_json.h"

#include <string>

namespace zelno::corelib {
namespace {

enum class Kind { Text, Flag, Number, Port, Object };

struct Member {
    std::string_view key;
    Kind kind;
};

// The table's order decides which error is reported when several members are wrong: the first
// misfit listed here, not the first in the text.
constexpr Member kMembers[] = {
    {"region", Kind::Text},
    {"balancer-strategy", Kind::Text},
    {"use-xray-core-when-possible", Kind::Flag},
    {"execute-config-as-is", Kind::Flag},
    {"log-level", Kind::Text},
    {"resolve-destination", Kind::Flag},
    {"ipv6-mode", Kind::Text},
    {"remote-dns-address", Kind::Text},
    {"remote-dns-domain-strategy", Kind::Text},
    {"direct-dns-address", Kind::Text},
    {"direct-dns-domain-strategy", Kind::Text},
    {"mixed-port", Kind::Port},
    {"tproxy-port", Kind::Port},
    {"direct-port", Kind::Port},
    {"redirect-port", Kind::Port},
    {"enable-mixed-port", Kind::Flag},
    {"enable-tproxy-port", Kind::Flag},
    {"enable-direct-port", Kind::Flag},
    {"enable-redirect-port", Kind::Flag},
    {"tun-implementation", Kind::Text},
    {"mtu", Kind::Number},
    {"strict-route", Kind::Flag},
    {"connection-test-url", Kind::Text},
    {"url-test-interval", Kind::Number},
    {"enable-clash-api", Kind::Flag},
    {"clash-api-port", Kind::Port},
    {"enable-tun", Kind::Flag},
    {"set-system-proxy", Kind::Flag},
    {"allow-connection-from-lan", Kind::Flag},
    {"lan-sharing-password", Kind::Text},
    {"enable-fake-dns", Kind::Flag},
    {"independent-dns-cache", Kind::Flag},
    {"route-rule", Kind::Object},
    {"tls-tricks", Kind::Object},
    {"chain-status", Kind::Text},
    {"extra-security", Kind::Object},
    {"unblocker", Kind::Object},
};

bool fits(const nlohmann::json& value, Kind kind) {
    switch (kind) {
    case Kind::Text:
        return value.is_string();
    case Kind::Flag:
        return value.is_boolean();
    case Kind::Number:
        // A number written with a fraction, such as 5.0, is no integer and is refused. An unsigned
        // value too large for long long turns negative in the conversion, so the lower bound
        // refuses it too.
        return value.is_number_integer() && value.get<long long>() >= 0;
    case Kind::Port:
        return value.is_number_integer() && value.get<long long>() >= 1 && value.get<long long>() <= 65535;
    case Kind::Object:
        return value.is_object();
    }
    return false;
}

std::string_view kindName(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return "a text";
    case Kind::Flag:
        return "true or false";
    case Kind::Number:
        return "a whole number of at least 0";
    case Kind::Port:
        return "a port from 1 to 65535";
    case Kind::Object:
        return "an object";
    }
    return "";
}

// One mask for every secret, so not even its length shows.
constexpr std::string_view kSecretMask = "***";

// JSON pointers of the record's secret members.
constexpr std::string_view kSecretMembers[] = {
    "/lan-sharing-password",
    "/extra-security/warp/license-key",
    "/unblocker/warp/license-key",
};

} // namespace

std::expected<nlohmann::json, ConfigError> checkOptions(std::string_view text) {
    auto parsed = parseBoundedJson<nlohmann::json>(text);
    if (!parsed) {
        return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, "invalid options JSON " + parsed.error()});
    }
    auto& options = *parsed;
    if (!options.is_object()) {
        return std::unexpected(ConfigError{qcore::ERROR_PARSING_CONFIG, "options are not a JSON object"});
    }
    for (const auto& member : kMembers) {
        const auto it = options.find(member.key);
        // Only an absent member is passed over: one that is present as null fits no kind and is
        // refused.
        if (it != options.end() && !fits(*it, member.kind)) {
            return std::unexpected(ConfigError{qcore::ERROR_BUILDING_CONFIG, "option \"" + std::string(member.key) +
                                                                                 "\" must be " +
                                                                                 std::string(kindName(member.kind))});
        }
    }
    // `options` is a reference into `parsed`, so without the move the whole record would be copied
    // into the result.
    return std::move(options);
}

std::string maskOptionSecrets(std::string_view text) {
    auto parsed = parseBoundedJson<nlohmann::ordered_json>(text);
    if (!parsed || !parsed->is_object()) {
        return std::string(text);
    }
    auto& options = *parsed;
    for (const auto member : kSecretMembers) {
        const nlohmann::ordered_json::json_pointer pointer{std::string(member)};
        // Asked first because indexing a non-const JSON value by pointer creates what is missing,
        // and the report would show members the record never had.
        if (options.contains(pointer)) {
            auto& value = options[pointer];
            // An empty text stays, which shows that the secret is not set; a value of another
            // kind, even null, is masked. The kind is tested first because get_ref throws on
            // anything but a string.
            if (!value.is_string() || !value.get_ref<const std::string&>().empty()) {
                value = kSecretMask;
            }
        }
    }
    return options.dump();
}

} // namespace zelno::corelib
