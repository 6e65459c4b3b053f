#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace zelno {

// One piece of a rich text. The composed text is a span without text of its own whose children are the plain pieces
// and the spans that the screen's builders made (typically tappable) in the language's order.
struct TextSpan {
    QString text;
    std::function<void()> onTap;
    std::vector<TextSpan> children;

    // The text and the children's texts, joined.
    QString plainText() const;
};

// Makes the span that stands for a given text inside a rich text.
using SpanBuilder = std::function<TextSpan(const QString& text)>;

} // namespace zelno
