#pragma once

#include <QPixmap>
#include <QString>

namespace zelno {

// The hosting organisation's badge that a country flag carries: a circle in the organisation's colour with its mark
// in white (see organisationBadgeOf).
class OrganisationFlag final {
public:
    OrganisationFlag() = delete;

    // A null pixmap when the organisation has no badge.
    static QPixmap pixmap(const QString& organisation, int size, qreal devicePixelRatio = 1.0);
    // `flag` with the badge of `organisation`, 1/2.5 of the flag's side, over its lower trailing corner; `flag`
    // itself when the organisation has none.
    static QPixmap over(const QPixmap& flag, const QString& organisation, Qt::LayoutDirection direction);
};

} // namespace zelno
