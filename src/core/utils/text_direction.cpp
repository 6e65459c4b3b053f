/*
 * Decides the layout direction of a text by letting its words vote. The first strongly directed
 * character of a word casts its vote; words without one, such as plain numbers, do not count.
 */
#include "core/utils/text_direction.h"

#include <QRegularExpression>

namespace zelno {

namespace {

bool isStrongRtl(QChar::Direction direction) {
    return direction == QChar::DirR || direction == QChar::DirAL;
}

} // namespace

Qt::LayoutDirection textDirection(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int rtlWords = 0;
    int directedWords = 0;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        // Whole code points, so that a surrogate pair is classified as one character.
        for (const char32_t codePoint : word.toUcs4()) {
            const QChar::Direction direction = QChar::direction(codePoint);
            if (direction == QChar::DirL || isStrongRtl(direction)) {
                ++directedWords;
                rtlWords += isStrongRtl(direction) ? 1 : 0;
                break;
            }
        }
    }
    // Integer form of the 40% bound: 2 of 5 gives 20 > 20, left-to-right; 1 of 2 gives 10 > 8,
    // right-to-left.
    return directedWords > 0 && rtlWords * 10 > directedWords * 4 ? Qt::RightToLeft : Qt::LeftToRight;
}

std::optional<Qt::LayoutDirection> textDirectionOrNone(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return textDirection(text);
}

} // namespace zelno
