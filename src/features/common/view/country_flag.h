#pragma once

#include <QPixmap>
#include <QString>

namespace zelno {

// Circular country flags from the packaged flag set, drawn at any size.
class CountryFlag final {
public:
    CountryFlag() = delete;

    // The flag of a two-letter country code in any case; a null pixmap for any other text or an unknown code.
    static QPixmap pixmap(const QString& countryCode, int size, qreal devicePixelRatio = 1.0);
    // The flag of the code in the parentheses that end `title` ("Iran (ir)"); a null pixmap when there is none.
    static QPixmap byTitle(const QString& title, int size = 32, qreal devicePixelRatio = 1.0);
};

} // namespace zelno
