#pragma once

#include "core/localization/text_key_table.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace zelno {

// One piece of a text: fixed text, a named parameter, or the text of another key read at every use.
struct TextPiece {
    enum class Kind : quint8 { literal, parameter, link };
    Kind kind = Kind::literal;
    // The fixed text, or the parameter's name.
    QString text;
    TextId link{};
};

struct TextTemplate {
    std::vector<TextPiece> pieces;

    bool isConstant() const { return pieces.size() == 1 && pieces.front().kind == TextPiece::Kind::literal; }
};

struct PluralEntry {
    // Indexed by PluralCategory. Held apart, as the catalogue keeps a slot the size of an entry for every text.
    std::vector<std::optional<TextTemplate>> forms = std::vector<std::optional<TextTemplate>>(6);
};

struct RichPiece {
    // Empty for a plain piece.
    QString builder;
    TextTemplate text;
};

struct RichEntry {
    std::vector<RichPiece> pieces;
};

// A text, parameterised, linked or map-entry text is a template; plural and rich texts have their own shape.
using CatalogueEntry = std::variant<TextTemplate, PluralEntry, RichEntry>;

} // namespace zelno
