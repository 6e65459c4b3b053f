#pragma once

#include <QString>
#include <Qt>
#include <optional>

namespace zelno {

// Right-to-left when more than 40% of the words that carry a strong direction start right-to-left, else
// left-to-right.
Qt::LayoutDirection textDirection(const QString& text);
// None for the empty text, else textDirection.
std::optional<Qt::LayoutDirection> textDirectionOrNone(const QString& text);

} // namespace zelno
