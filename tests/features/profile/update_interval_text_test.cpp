/*
 * Checks the exact text a slider shows for an interval given in hours, feeding each row to
 * updateIntervalText with default translations.
 */
#include "core/localization/translations.h"
#include "features/profile/model/update_interval_text.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

struct IntervalCase {
    const char* name;
    int hours;
    QString text;
};

void PrintTo(const IntervalCase& value, std::ostream* out) {
    *out << value.name;
}

class UpdateIntervalTextTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(UpdateIntervalTextTest, SliderLabel) {
    const Translations t;
    EXPECT_EQ(updateIntervalText(GetParam().hours, t), GetParam().text);
}

// The rows sit where the wording changes: 0 has its own word, 1 is singular, 24 turns into days
// and 25 = 24 + 1 shows both parts. Whole days end in a space, and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateIntervalTextTest,
    testing::Values(IntervalCase{"Zero", 0, "Auto"}, IntervalCase{"OneHour", 1, "1 hour"},
                    IntervalCase{"TwoHours", 2, "2 hours"}, IntervalCase{"LastBeforeADay", 23, "23 hours"},
                    IntervalCase{"OneDay", 24, "1 day "}, IntervalCase{"DayAndHour", 25, "1 day 1 hour"},
                    IntervalCase{"DayAndHours", 47, "1 day 23 hours"}, IntervalCase{"TwoDays", 48, "2 days "},
                    IntervalCase{"FourDays", 96, "4 days "}));

} // namespace
} // namespace zelno
