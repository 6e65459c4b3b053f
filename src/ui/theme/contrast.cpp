/*
 * Measures contrast from the luminance of two colours and shifts a colour towards black or white
 * until it reads on its ground. Luminance ignores alpha, so readableOn flattens the colour onto
 * the ground before it measures.
 */
#include "ui/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace zelno {

namespace {

double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    // The order of the arguments does not matter. White on black gives (1 + 0.05) / (0 + 0.05) =
    // 21, equal colours give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor composited(const QColor& colour, const QColor& ground) {
    const double alpha = colour.alphaF();
    const auto channel = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(channel(colour.redF(), ground.redF()), channel(colour.greenF(), ground.greenF()),
                            channel(colour.blueF(), ground.blueF()));
}

QColor readableOn(const QColor& colour, const QColor& ground, double minimum) {
    // Near 0.18 black and white read about equally well: 0.23 / 0.05 = 4.6 for black, 1.05 / 0.23
    // = 4.57 for white, so the target reaches 4.5 on either side.
    const QColor target = luminance(ground) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    QColor result = composited(colour, ground);
    // Moves towards black or white in small steps: the hue stays recognisable.
    for (int step = 1; step <= 20 && contrastRatio(result, ground) < minimum; ++step) {
        const double share = step / 20.0;
        // Each step mixes from the flattened colour, not from the last result, so step 20 has
        // share 1 and lands on the target itself.
        const QColor start = composited(colour, ground);
        result = QColor::fromRgbF(start.redF() + (target.redF() - start.redF()) * share,
                                  start.greenF() + (target.greenF() - start.greenF()) * share,
                                  start.blueF() + (target.blueF() - start.blueF()) * share);
    }
    return result;
}

} // namespace zelno
