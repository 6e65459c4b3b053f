#pragma once

#include <QString>
#include <QStringView>

namespace zelno {

// Outside text (a host from a link, a profile name from a subscription) as an argument of a translated sentence.
// The bidirectional controls it carries are dropped and the rest is isolated (U+2068 ... U+2069), so it can neither
// reorder the sentence around it nor be reordered by it, in a left-to-right or a right-to-left language. Show the
// sentence with Qt::PlainText, or through plainTextAsRichText where a label must render rich text.
QString isolateOutsideText(QStringView text);

// A plain sentence as rich text that shows every character as written: markup in it is escaped, line breaks stay.
QString plainTextAsRichText(QStringView text);

} // namespace zelno
