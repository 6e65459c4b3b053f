/*
 * Keeps header values in a vector, in the order their names were first set, and converts them to
 * and from JSON and readable text. Names stay unique because set() is the one place that adds an
 * entry and fromJson() builds its map through it; the comparison relies on that. Lookups walk the
 * vector from the start.
 */
#include "features/profile/model/header_map.h"

#include <stdexcept>

namespace zelno {

// Names are compared exactly, so the caller passes the lower-case form. The pointer leads into
// m_entries: a later set() that adds an entry can leave it dangling.
const HeaderValue* HeaderMap::find(QStringView key) const {
    for (const auto& [name, value] : m_entries) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

// A list gives nullopt just as an absent name does; find() tells the two apart.
std::optional<QString> HeaderMap::text(QStringView key) const {
    const HeaderValue* value = find(key);
    if (const auto* text = value ? std::get_if<QString>(value) : nullptr)
        return *text;
    return std::nullopt;
}

void HeaderMap::set(const QString& key, HeaderValue value) {
    for (auto& [name, existing] : m_entries) {
        if (name == key) {
            existing = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

nlohmann::ordered_json HeaderMap::toJson() const {
    auto json = nlohmann::ordered_json::object();
    for (const auto& [name, value] : m_entries) {
        if (const auto* text = std::get_if<QString>(&value)) {
            json[name.toStdString()] = text->toStdString();
        } else {
            auto list = nlohmann::ordered_json::array();
            for (const QString& item : std::get<QStringList>(value))
                list.push_back(item.toStdString());
            json[name.toStdString()] = std::move(list);
        }
    }
    return json;
}

HeaderMap HeaderMap::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object())
        throw std::invalid_argument("the header values are not a JSON object");
    HeaderMap map;
    for (const auto& [name, value] : json.items()) {
        const QString key = QString::fromStdString(name);
        if (value.is_string()) {
            map.set(key, QString::fromStdString(value.get<std::string>()));
            continue;
        }
        if (!value.is_array())
            throw std::invalid_argument("a header value is neither a text nor a list of texts");
        // An empty list is accepted and stays a list, so it does not turn into an absent header.
        QStringList list;
        for (const auto& item : value) {
            if (!item.is_string())
                throw std::invalid_argument("a header value is neither a text nor a list of texts");
            list << QString::fromStdString(item.get<std::string>());
        }
        map.set(key, std::move(list));
    }
    return map;
}

bool operator==(const HeaderMap& a, const HeaderMap& b) {
    if (a.m_entries.size() != b.m_entries.size())
        return false;
    // With equal sizes and unique names on both sides, finding each name of `a` in `b` is enough;
    // the reverse check would add nothing.
    for (const auto& [name, value] : a.m_entries) {
        const HeaderValue* other = b.find(name);
        if (!other || *other != value)
            return false;
    }
    return true;
}

QString textOf(const HeaderValue& value) {
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return u'[' + std::get<QStringList>(value).join(QStringLiteral(", ")) + u']';
}

QString textOf(const HeaderMap& map) {
    QStringList parts;
    for (const auto& [name, value] : map.entries())
        parts << name + QStringLiteral(": ") + textOf(value);
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

} // namespace zelno
