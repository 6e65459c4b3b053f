/*
 * Copies the sheet in one pass. Blanks and comments are not copied but set a pending flag, and the
 * next character decides whether a single blank is written for them.
 */
#include "ui/theme/style_sheet_text.h"

namespace zelno {
namespace {

// Blanks on either side of these say nothing.
bool separates(QChar c) {
    return c == u'{' || c == u'}' || c == u';' || c == u',';
}

} // namespace

QString compactStyleSheet(QStringView sheet) {
    QString compact;
    compact.reserve(sheet.size());
    bool blankPending = false;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet[i];
        if (c == u'/' && i + 1 < sheet.size() && sheet[i + 1] == u'*') {
            const qsizetype end = sheet.indexOf(u"*/", i + 2);
            // `end` is at the star, so `end + 1` is the slash and the loop's increment steps past
            // it. An unclosed comment ends the scan.
            i = end < 0 ? sheet.size() : end + 1;
            blankPending = true;
            continue;
        }
        if (c.isSpace()) {
            blankPending = true;
            continue;
        }
        // A blank before a colon stays, because "A :hover" and "A:hover" are different selectors.
        if (blankPending && !compact.isEmpty() && !separates(c) && !separates(compact.back()) &&
            compact.back() != u':')
            compact += u' ';
        blankPending = false;
        // The last semicolon of a block goes too: "{ color: red; }" becomes "{color:red}".
        if (c == u'}' && compact.endsWith(u';'))
            compact.chop(1);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = sheet.indexOf(c, i + 1);
            const qsizetype last = end < 0 ? sheet.size() - 1 : end;
            compact += sheet.sliced(i, last - i + 1);
            i = last;
            continue;
        }
        compact += c;
    }
    return compact;
}

} // namespace zelno
