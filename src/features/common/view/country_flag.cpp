#include "features/common/view/country_flag.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

// Outside any namespace, as Qt's resource initialiser requires.
static void initFlagResources() {
    Q_INIT_RESOURCE(flags);
}

namespace zelno {

QPixmap CountryFlag::pixmap(const QString& countryCode, int size, qreal devicePixelRatio) {
    static const bool initialised = (initFlagResources(), true);
    Q_UNUSED(initialised);
    static const QRegularExpression twoLetters(QStringLiteral("^[A-Za-z]{2}$"));
    if (!twoLetters.match(countryCode).hasMatch())
        return {};
    QSvgRenderer renderer(QStringLiteral(":/flags/") + countryCode.toLower() + QStringLiteral(".svg"));
    if (!renderer.isValid())
        return {};
    QPixmap flag(QSize(size, size) * devicePixelRatio);
    flag.fill(Qt::transparent);
    QPainter painter(&flag);
    painter.setRenderHint(QPainter::Antialiasing);
    // The files make themselves round with an SVG mask, which Qt's SVG renderer ignores.
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, flag.width(), flag.height()));
    painter.setClipPath(circle);
    renderer.render(&painter);
    painter.end();
    flag.setDevicePixelRatio(devicePixelRatio);
    return flag;
}

QPixmap CountryFlag::byTitle(const QString& title, int size, qreal devicePixelRatio) {
    static const QRegularExpression endingCode(QStringLiteral("\\(([^)]+)\\)$"));
    const auto match = endingCode.match(title);
    return match.hasMatch() ? pixmap(match.captured(1), size, devicePixelRatio) : QPixmap();
}

} // namespace zelno
