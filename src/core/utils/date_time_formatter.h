#pragma once

#include <QDateTime>
#include <QString>

namespace zelno {

class DateTimeFormatter final {
public:
    DateTimeFormatter() = delete;

    // The abbreviated date and the 24-hour time in en_US, whatever the interface language: "Dec 13, 2026 15:44".
    static QString format(const QDateTime& dateTime);
};

} // namespace zelno
