#pragma once

#include <QString>
#include <ostream>

// GoogleTest prints a QString as its quoted text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
