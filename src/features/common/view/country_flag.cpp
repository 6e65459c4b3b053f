#include "features/common/view/country_flag.h"

#include "features/common/view/svg_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// Outside any namespace, as Qt's resource initialiser requires.
static void initFlagResources() {
    Q_INIT_RESOURCE(flags);
}

namespace zelno {

QPixmap CountryFlag::pixmap(const QString& countryCode, int size, qreal devicePixelRatio) {
    static const bool initialised = (initFlagResources(), true);
    Q_UNUSED(initialised);
    const auto isAsciiLetter = [](QChar c) { return c.isLetter() && c.unicode() < 0x80; };
    if (countryCode.size() != 2 || !std::all_of(countryCode.cbegin(), countryCode.cend(), isAsciiLetter))
        return {};
    const QSize side = QSize(size, size) * devicePixelRatio;
    const QImage picture =
        svgPicture(QStringLiteral(":/flags/") + countryCode.toLower() + QStringLiteral(".svg"), side);
    if (picture.isNull())
        return {};
    QPixmap flag(side);
    flag.fill(Qt::transparent);
    QPainter painter(&flag);
    painter.setRenderHint(QPainter::Antialiasing);
    // The files make themselves round with an SVG mask, which Qt's SVG support ignores.
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, flag.width(), flag.height()));
    painter.setClipPath(circle);
    painter.drawImage(flag.rect(), picture);
    painter.end();
    flag.setDevicePixelRatio(devicePixelRatio);
    return flag;
}

QPixmap CountryFlag::byTitle(const QString& title, int size, qreal devicePixelRatio) {
    // The code is what the last "(...)" at the end holds. Found by hand: the intro shows a flag, and a regular
    // expression would be its start's only one (half a MiB of resident code).
    if (title.size() < 3 || !title.endsWith(u')'))
        return {};
    const qsizetype close = title.size() - 1;
    const qsizetype open = title.indexOf(u'(', title.lastIndexOf(u')', close - 1) + 1);
    if (open < 0 || open + 1 >= close)
        return {};
    return pixmap(title.sliced(open + 1, close - open - 1), size, devicePixelRatio);
}

} // namespace zelno
