#pragma once

#include <QStringView>
#include <optional>
#include <span>

namespace zelno {

// Index of a key in the English file's order; the typed accessors are generated with these.
enum class TextId : quint16 {};

enum class TextKind : quint8 { text, parameterised, plural, rich, linked, mapEntry };

struct TextKeyInfo {
    QStringView key;
    TextKind kind;
    // Parameter names of a parameterised text, builder names of a rich text, "n" for a plural.
    std::span<const QStringView> params;
};

// Every key of the catalogue, generated from the English file.
std::span<const TextKeyInfo> textKeyTable();

const TextKeyInfo& textKeyInfo(TextId id);

// Keys only: node and map paths find nothing.
std::optional<TextId> findTextKey(QStringView dottedKey);

} // namespace zelno
