/*
 * Looks up catalogue keys by id and by dotted name over the generated table.
 */
#include "core/localization/text_key_table.h"

#include <QHash>

namespace zelno {

const TextKeyInfo& textKeyInfo(TextId id) {
    return textKeyTable()[static_cast<std::size_t>(id)];
}

std::optional<TextId> findTextKey(QStringView dottedKey) {
    // Built on the first lookup. The views do not own their text, so the table's keys must outlive
    // the index; a key's position becomes its id.
    static const QHash<QStringView, TextId> index = [] {
        QHash<QStringView, TextId> keys;
        const auto table = textKeyTable();
        keys.reserve(static_cast<qsizetype>(table.size()));
        for (std::size_t i = 0; i < table.size(); ++i)
            keys.insert(table[i].key, TextId{static_cast<quint16>(i)});
        return keys;
    }();
    const auto found = index.constFind(dottedKey);
    if (found == index.cend())
        return std::nullopt;
    return *found;
}

} // namespace zelno
