#include "core/utils/byte_formatter.h"
#include "core/utils/date_time_formatter.h"
#include "core/utils/interval_in_seconds_converter.h"
#include "core/utils/text_direction.h"

#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;

namespace {

constexpr qint64 kGiB = 1024LL * 1024 * 1024;

struct ByteCase {
    const char* name;
    std::function<QString()> format;
    const char* text;
};

class UtilsByteFormatter : public testing::TestWithParam<ByteCase> {};

TEST_P(UtilsByteFormatter, UnitsOf1024WithAtMostTwoDecimals) {
    EXPECT_EQ(GetParam().format(), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Utils, UtilsByteFormatter,
    testing::Values(ByteCase{"SizeZero", [] { return ByteFormatter::size(0); }, "0B"},
                    ByteCase{"SizeBelowKiB", [] { return ByteFormatter::size(1023); }, "1023B"},
                    ByteCase{"SizeOneKiB", [] { return ByteFormatter::size(1024); }, "1KiB"},
                    ByteCase{"SizeOneAndAHalfKiB", [] { return ByteFormatter::size(1536); }, "1.5KiB"},
                    ByteCase{"SizeHalfRoundsUp", [] { return ByteFormatter::size(1152); }, "1.13KiB"},
                    ByteCase{"SizeTrailingZeroDropped", [] { return ByteFormatter::size(1126); }, "1.1KiB"},
                    ByteCase{"SizeRoundsToWhole", [] { return ByteFormatter::size(10239); }, "10KiB"},
                    ByteCase{"SizeMiB", [] { return ByteFormatter::size(1234567); }, "1.18MiB"},
                    ByteCase{"SizeLargeNoGrouping", [] { return ByteFormatter::size(1000 * kGiB); }, "1000GiB"},
                    ByteCase{"SizeEiB", [] { return ByteFormatter::size(3 * kGiB * kGiB); }, "3EiB"},
                    ByteCase{"SizeGbZero", [] { return ByteFormatter::sizeGB(0); }, "0GiB"},
                    ByteCase{"SizeGbHalf", [] { return ByteFormatter::sizeGB(kGiB + kGiB / 2); }, "1.5GiB"},
                    ByteCase{"SizeGbSmall", [] { return ByteFormatter::sizeGB(1024 * 1024); }, "0GiB"},
                    ByteCase{"SizeOf", [] { return ByteFormatter::sizeOf(0, 10 * kGiB); }, "0GiB / 10GiB"},
                    ByteCase{"SpeedZero", [] { return ByteFormatter::speed(0); }, "0B/s"},
                    ByteCase{"SpeedKiB", [] { return ByteFormatter::speed(1536); }, "1.5KiB/s"},
                    ByteCase{"SpeedMiB", [] { return ByteFormatter::speed(5 * 1024 * 1024); }, "5MiB/s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UtilsDateTimeFormatter, AbbreviatedDateAnd24HourTime) {
    EXPECT_EQ(DateTimeFormatter::format(QDateTime(QDate(2026, 12, 13), QTime(15, 44, 59))),
              QStringLiteral("Dec 13, 2026 15:44"));
    EXPECT_EQ(DateTimeFormatter::format(QDateTime(QDate(2027, 1, 5), QTime(9, 7))),
              QStringLiteral("Jan 5, 2027 09:07"));
}

TEST(UtilsIntervalInSecondsConverter, WholeSecondsTruncatedTowardsZero) {
    EXPECT_EQ(IntervalInSecondsConverter::toJson(90900ms), 90);
    EXPECT_EQ(IntervalInSecondsConverter::toJson(-90900ms), -90);
    EXPECT_EQ(IntervalInSecondsConverter::toJson(10min), 600);
    EXPECT_EQ(IntervalInSecondsConverter::fromJson(90), 90s);
}

TEST(UtilsTextDirection, RightToLeftWhenEnoughWordsAre) {
    EXPECT_EQ(textDirection(QStringLiteral("hello world")), Qt::LeftToRight);
    EXPECT_EQ(textDirection(QString::fromUtf16(u"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627")), Qt::RightToLeft);
    EXPECT_EQ(textDirection(QString::fromUtf16(u"\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627 hello")),
              Qt::RightToLeft);
    EXPECT_EQ(textDirection(QString::fromUtf16(u"\u0633\u0644\u0627\u0645 hello world")), Qt::LeftToRight);
    EXPECT_EQ(textDirection(QStringLiteral("12 34")), Qt::LeftToRight);
    EXPECT_EQ(textDirectionOrNone(QString()), std::nullopt);
    EXPECT_EQ(textDirectionOrNone(QStringLiteral("a")), Qt::LeftToRight);
}

} // namespace
