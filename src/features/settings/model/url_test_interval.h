#pragma once

#include <QString>
#include <chrono>

namespace zelno {

class Translations;

// The URL test interval as the general page's slider (1 to 60 whole minutes) shows and stores it.
class UrlTestInterval final {
public:
    UrlTestInterval() = delete;

    // The stored interval in whole minutes, truncated, at most 60; an interval under a minute (only an import stores
    // one) starts at the slider's first stop.
    static double sliderStart(std::chrono::microseconds stored);
    // A slider position truncated to whole minutes: 1.98 gives 60 s.
    static std::chrono::seconds fromSlider(double position);
    // A whole count of the largest unit that fits, with the unit ("10 minutes", "1 hour"); "zero" for nothing; in the
    // language of `t`.
    static QString approximate(std::chrono::seconds interval, const Translations& t);
};

} // namespace zelno
