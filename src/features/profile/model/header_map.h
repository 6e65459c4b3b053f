#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zelno {

// One provider header value: a text, or the list of values of a header that came more than once.
using HeaderValue = std::variant<QString, QStringList>;

// Provider header values by lower-case name, in the order they were first set.
class HeaderMap final {
public:
    using Entry = std::pair<QString, HeaderValue>;

    HeaderMap() = default;

    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    const HeaderValue* find(QStringView key) const;
    // The value under `key` when it is a text.
    std::optional<QString> text(QStringView key) const;
    // Replaces the value under `key` where it stands, or adds it at the end.
    void set(const QString& key, HeaderValue value);

    // {"name":"value","other":["a","b"]}
    nlohmann::ordered_json toJson() const;
    // Throws std::invalid_argument for anything but an object of texts and lists of texts.
    static HeaderMap fromJson(const nlohmann::ordered_json& json);

    // The same names with the same values, in any order.
    friend bool operator==(const HeaderMap& a, const HeaderMap& b);

private:
    std::vector<Entry> m_entries;
};

// The text itself, or "[a, b]" for a list.
QString textOf(const HeaderValue& value);
// "{name: value, other: [a, b]}"
QString textOf(const HeaderMap& map);

} // namespace zelno
