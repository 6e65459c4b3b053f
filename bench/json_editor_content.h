/*
 * Builds one large configuration text in memory and gives every caller the same string, so
 * benchmarks that parse, search or edit it work on identical input. Only the tag, server and
 * server_name vary, each carrying the outbound's index; the other values repeat.
 */
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

// The details page's content of a 20,000-outbound profile, as the JSON editor benchmarks open it.
namespace zelno::bench {

inline constexpr int kOutbounds = 20000;

inline const QString& content() {
    using nlohmann::ordered_json;
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid and later calls skip the building.
    static const QString text = [] {
        ordered_json outbounds = ordered_json::array();
        for (int i = 0; i < kOutbounds; ++i) {
            const std::string n = std::to_string(i);
            outbounds.push_back(ordered_json{
                {"type", "vless"},
                {"tag", "node-" + n},
                {"server", "server-" + n + ".example.com"},
                {"server_port", 443},
                {"uuid", "3c9e5a71-d4b8-4e2f-9a6c-1b7d3e8f2a40"},
                {"flow", "xtls-rprx-vision"},
                {"tls",
                 {{"enabled", true},
                  {"server_name", "sni-" + n + ".example.com"},
                  {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}}}},
                {"transport", {{"type", "ws"}, {"path", "/path"}, {"headers", {{"Host", "cdn.example.com"}}}}},
            });
        }
        // The empty endpoints list gives that key a value of its own beside the outbounds.
        const ordered_json config = {{"outbounds", outbounds}, {"endpoints", ordered_json::array()}};
        return QString::fromStdString(config.dump());
    }();
    return text;
}

} // namespace zelno::bench
