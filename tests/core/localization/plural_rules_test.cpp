/*
 * Pins which plural category a count takes in each language and which category stands in when a
 * form is missing. A table of tag, count and expected category drives pluralCategory, and two
 * plain tests cover fallbackCategory and silence on the output streams. A count of 0 expects zero
 * wherever the table has it, also for languages such as English whose CLDR rules know no such
 * category.
 */
#include "core/localization/plural_rules.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zelno;
using enum PluralCategory;

struct PluralCase {
    // Must end in a null character, because both QStringView and fromUtf16 are given the bare
    // pointer and find the length themselves.
    const char16_t* tag;
    qint64 n;
    PluralCategory category;

    friend void PrintTo(const PluralCase& c, std::ostream* os) {
        *os << QString::fromUtf16(c.tag).toStdString() << ' ' << c.n;
    }
};

class PluralRules : public ::testing::TestWithParam<PluralCase> {};

TEST_P(PluralRules, PickTheCategoryOfTheTag) {
    const PluralCase& c = GetParam();
    EXPECT_EQ(pluralCategory(QStringView(c.tag), c.n), c.category);
}

// Russian goes by the last two digits: 21 ends in 1 and is one, while 11 and 111 end in 11 and are
// many. Arabic goes by the remainder of 100: 103 leaves 3 and is few, 111 leaves 11 and is many,
// 100 to 102 leave 0 to 2 and are other. The smallest qint64 has a magnitude ending in 08, hence
// few in Arabic and many in Russian; it has no positive counterpart in qint64, so plain negation
// would overflow.
INSTANTIATE_TEST_SUITE_P(
    EveryLanguage, PluralRules,
    ::testing::Values(PluralCase{u"en", 0, zero}, PluralCase{u"en", 1, one}, PluralCase{u"en", 2, other},
                      PluralCase{u"en", 1000000, other}, PluralCase{u"es", 0, zero}, PluralCase{u"es", 1, one},
                      PluralCase{u"es", 5, other}, PluralCase{u"fa", 1, one}, PluralCase{u"fa", 2, other},
                      PluralCase{u"tr", 1, one}, PluralCase{u"tr", 21, other}, PluralCase{u"id", 0, zero},
                      PluralCase{u"id", 1, other}, PluralCase{u"zh", 0, zero}, PluralCase{u"zh", 1, other},
                      PluralCase{u"fr", 0, zero}, PluralCase{u"fr", 1, one}, PluralCase{u"fr", 2, other},
                      PluralCase{u"fr", 1000000, many}, PluralCase{u"fr", 2000000, many},
                      PluralCase{u"fr", 1000001, other}, PluralCase{u"pt", 1, one}, PluralCase{u"pt", 1000000, many},
                      PluralCase{u"pt", 7, other}, PluralCase{u"ar", 0, zero}, PluralCase{u"ar", 1, one},
                      PluralCase{u"ar", 2, two}, PluralCase{u"ar", 3, few}, PluralCase{u"ar", 10, few},
                      PluralCase{u"ar", 11, many}, PluralCase{u"ar", 99, many}, PluralCase{u"ar", 100, other},
                      PluralCase{u"ar", 101, other}, PluralCase{u"ar", 102, other}, PluralCase{u"ar", 103, few},
                      PluralCase{u"ar", 111, many}, PluralCase{u"ru", 0, zero}, PluralCase{u"ru", 1, one},
                      PluralCase{u"ru", 21, one}, PluralCase{u"ru", 22, few}, PluralCase{u"ru", 4, few},
                      PluralCase{u"ru", 5, many}, PluralCase{u"ru", 11, many}, PluralCase{u"ru", 12, many},
                      PluralCase{u"ru", 25, many}, PluralCase{u"ru", 111, many}, PluralCase{u"ru", 20, many},
                      PluralCase{u"de", 0, zero}, PluralCase{u"de", 1, one}, PluralCase{u"de", 3, other},
                      // Negative counts take the category of their magnitude, the smallest one included.
                      PluralCase{u"en", -1, one}, PluralCase{u"ru", -21, one},
                      PluralCase{u"en", std::numeric_limits<qint64>::min(), other},
                      PluralCase{u"ru", std::numeric_limits<qint64>::min(), many},
                      PluralCase{u"ar", std::numeric_limits<qint64>::min(), few},
                      PluralCase{u"ru", std::numeric_limits<qint64>::max(), many}));

// Repeated calls walk a chain: French zero goes to one and then to other, while Arabic zero goes
// straight to other. For Russian, other gives nullopt, which ends the walk.
TEST(PluralRules, MissingFormsFallBackToOtherAndFrenchZeroToOne) {
    EXPECT_EQ(fallbackCategory(u"fr", zero), one);
    EXPECT_EQ(fallbackCategory(u"fr", one), other);
    EXPECT_EQ(fallbackCategory(u"ar", zero), other);
    EXPECT_EQ(fallbackCategory(u"ru", many), other);
    EXPECT_EQ(fallbackCategory(u"ru", other), std::nullopt);
}

// Fetching a captured stream also ends its capture, so each is started before the loop and read
// once after it. The tag xx is no assigned language code and must stay silent too.
TEST(PluralRules, WriteNothingToTheConsole) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    for (const char16_t* tag : {u"ar", u"fa", u"id", u"pt", u"tr", u"zh", u"xx"})
        pluralCategory(tag, 2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
