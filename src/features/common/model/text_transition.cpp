/*
 * Works out one frame of a text change: at progress 0.5 the width factor is 0.94 and the lift 0.1.
 */
#include "features/common/model/text_transition.h"

#include <algorithm>

namespace zelno {

TextTransition TextTransition::at(qreal progress) {
    const qreal p = std::clamp<qreal>(progress, 0, 1);
    return {.opacity = p, .widthFactor = startWidth + (1 - startWidth) * p, .lift = startLift * (1 - p)};
}

} // namespace zelno
