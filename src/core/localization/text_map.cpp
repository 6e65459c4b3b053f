/*
 * Finds texts by a linear scan over a list of pairs, so a lookup takes time in proportion to the
 * map's size.
 */
#include "core/localization/text_map.h"

#include <algorithm>

namespace zelno {

std::optional<QString> TextMap::value(const QString& key) const {
    // The first match wins: the constructor does not check for duplicate keys, and a later
    // duplicate is still listed by keys().
    const auto found = std::ranges::find(entries_, key, &Entry::first);
    if (found == entries_.cend())
        return std::nullopt;
    return found->second;
}

QList<QString> TextMap::keys() const {
    QList<QString> result;
    result.reserve(entries_.size());
    for (const Entry& entry : entries_)
        result << entry.first;
    return result;
}

void TextMap::insert(const QString& key, const QString& text) {
    const auto found = std::ranges::find(entries_, key, &Entry::first);
    if (found == entries_.end())
        entries_.append({key, text});
    else
        found->second = text;
}

} // namespace zelno
