/*
 * Paints an organisation's round badge and can lay it over a flag pixmap. over() derives the badge
 * size from the flag and calls pixmap(), which looks up the colour and mark and draws a brand SVG
 * or an icon on the circle. An organisation without a badge gives a null pixmap, which over()
 * takes as the sign to return the flag unchanged.
 */
#include "features/common/view/organisation_flag.h"

#include "features/common/model/organisation_badge.h"
#include "features/common/view/svg_picture.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QPainter>

// Outside any namespace, as Qt's resource initialiser requires.
static void initBrandResources() {
    Q_INIT_RESOURCE(brands);
}

namespace zelno {

namespace {

constexpr int kMarkInset = 6;

// The brand's mark, drawn in white: the files come without a colour of their own.
QImage whiteMark(const QString& key, int side) {
    // The static runs the registration once, before the first :/brands/ path is opened.
    static const bool initialised = (initBrandResources(), true);
    Q_UNUSED(initialised);
    QImage mark = svgPicture(QStringLiteral(":/brands/%1.svg").arg(key), QSize(side, side));
    // An unreadable mark becomes a transparent image, so the coloured circle still appears.
    if (mark.isNull()) {
        mark = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        mark.fill(Qt::transparent);
        return mark;
    }
    mark.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&mark);
    // SourceIn keeps the mark's alpha and replaces its colour, so transparent pixels stay
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mark.rect(), FixedColours::onBadge);
    return mark;
}

} // namespace

QPixmap OrganisationFlag::pixmap(const QString& organisation, int size, qreal devicePixelRatio) {
    const auto badge = organisationBadgeOf(organisation);
    if (!badge || size <= 0)
        return {};
    const int side = qRound(size * devicePixelRatio);
    QPixmap circle(side, side);
    circle.fill(Qt::transparent);
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(badge->rgb));
    painter.drawEllipse(QRectF(0, 0, side, side));
    // Size 20 at ratio 2 gives a circle of 40 and a mark of 28, offset by 6 on each side. The
    // floor of 1 keeps sizes up to 6 from giving an empty or negative area.
    const int markSide = std::max(1, qRound((size - kMarkInset) * devicePixelRatio));
    const QRect markArea((side - markSide) / 2, (side - markSide) / 2, markSide, markSide);
    switch (badge->mark) {
    case OrganisationBadge::Mark::brand:
        painter.drawImage(markArea, whiteMark(badge->key, markSide));
        break;
    case OrganisationBadge::Mark::cloud:
    case OrganisationBadge::Mark::satellite:
        painter.drawPixmap(markArea,
                           Icons::pixmap(badge->mark == OrganisationBadge::Mark::cloud ? Icon::cloud : Icon::satellite,
                                         markSide, FixedColours::onBadge));
        break;
    }
    painter.end();
    // Set after painting, because the coordinates above are device pixels.
    circle.setDevicePixelRatio(devicePixelRatio);
    return circle;
}

QPixmap OrganisationFlag::over(const QPixmap& flag, const QString& organisation, Qt::LayoutDirection direction) {
    const qreal ratio = flag.devicePixelRatio();
    const QSizeF side = flag.deviceIndependentSize();
    // A 40 x 30 flag gets a badge of 12, drawn at (28, 18) when the layout runs left to right.
    const int size = qRound(std::min(side.width(), side.height()) / 2.5);
    const QPixmap badge = pixmap(organisation, size, ratio);
    if (badge.isNull())
        return flag;
    QPixmap composed = flag;
    QPainter painter(&composed);
    const qreal x = direction == Qt::RightToLeft ? 0 : side.width() - size;
    painter.drawPixmap(QPointF(x, side.height() - size), badge);
    return composed;
}

} // namespace zelno
