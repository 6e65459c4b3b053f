#pragma once

#include <QColor>

namespace zelno {

// The contrast ratio of two opaque colours, 1 to 21, as accessibility guidelines measure it.
double contrastRatio(const QColor& a, const QColor& b);
// `colour` on `ground`, the alpha of `colour` applied.
QColor composited(const QColor& colour, const QColor& ground);
// `colour`, darkened on a light ground or lightened on a dark one until it reads at `minimum` against `ground`.
QColor readableOn(const QColor& colour, const QColor& ground, double minimum);

// What text and icons need: 4.5:1 for text, 3:1 for large text, icons and the edges of controls.
inline constexpr double textContrast = 4.5;
inline constexpr double largeContrast = 3.0;

} // namespace zelno
