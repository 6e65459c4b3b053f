#pragma once

#include <QRegularExpression>
#include <QString>

namespace zelno {

// Compiles a pattern written in ECMAScript syntax (the part of it the validators use; no flags but "i") to a
// QRegularExpression with the same meaning: "$" is the very end of the text, "." and "\s" follow ECMAScript's line
// terminators and white space,
// "\uXXXX" escapes are understood, and a class range ending at \uffff takes in every character beyond the basic
// plane (as UTF-16 code units, both halves of a surrogate pair fall in such a range). "\d" stays ASCII.
// Ignoring case is done by writing out both cases of each ASCII letter: PCRE's own caseless mode would also let
// the Kelvin sign match "k" and the long s match "s", which ECMAScript does not.
QRegularExpression ecmaRegex(const QString& pattern, bool caseInsensitive = false);

} // namespace zelno
