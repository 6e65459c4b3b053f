#pragma once

#include <QString>
#include <concepts>

namespace zelno {

// An argument of a parameterised text: a text as it is, or a whole number in ASCII digits without grouping, whatever
// the language (a localised form would print Persian or Arabic digits).
class TextArg {
public:
    TextArg(const QString& text)
        : text_(text) {}
    TextArg(const char* text)
        : text_(QString::fromUtf8(text)) {}
    template <std::integral N>
    requires(!std::same_as<N, bool> && !std::same_as<N, char>) TextArg(N number)
        : text_(QString::number(number)) {}

    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace zelno
