#include "core/db/db_error.h"
#include "core/db/sql_codec.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using namespace std::chrono_literals;

const QDate day(2024, 5, 1);
const QTime time(10, 20, 30, 123);

struct EncodeCase {
    const char* label;
    QDateTime value;
    const char* stored;
};

class DbDateTimeEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(DbDateTimeEncoding, WritesTheStoredText) {
    EXPECT_EQ(SqlCodec::encodeDateTime(GetParam().value), QString::fromUtf8(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(
    DbCases, DbDateTimeEncoding,
    testing::Values(
        EncodeCase{"utc", QDateTime(day, time, Qt::UTC), "2024-05-01T10:20:30.123Z"},
        EncodeCase{"utcWholeSecond", QDateTime(day, QTime(10, 20, 30), Qt::UTC), "2024-05-01T10:20:30.000Z"},
        EncodeCase{"smallYear", QDateTime(QDate(5, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), "0005-01-02T03:04:05.006Z"},
        EncodeCase{"eastHalfHour", QDateTime(day, time, Qt::OffsetFromUTC, 12600), "2024-05-01T10:20:30.123 +03:30"},
        EncodeCase{"west", QDateTime(day, time, Qt::OffsetFromUTC, -5 * 3600), "2024-05-01T10:20:30.123 -05:00"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DbDateTimeEncoding, RefusesAnOffsetThatIsNotWholeMinutes) {
    try {
        SqlCodec::encodeDateTime(QDateTime(day, time, Qt::OffsetFromUTC, 12601));
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::invalidArgument);
        EXPECT_EQ(error.message(), QStringLiteral("Cannot be mapped to SQL: Invalid UTC offset 3:30:01.000000"));
    }
}

struct DecodeCase {
    const char* label;
    const char* stored;
    QDateTime instant;
    bool utc;
};

class DbDateTimeDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(DbDateTimeDecoding, ReadsTheInstantWithItsUtcFlag) {
    const QDateTime read = SqlCodec::decodeDateTime(QString::fromUtf8(GetParam().stored));
    EXPECT_EQ(read, GetParam().instant);
    EXPECT_EQ(read.timeSpec() == Qt::UTC, GetParam().utc);
    if (!GetParam().utc) {
        EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DbCases, DbDateTimeDecoding,
    testing::Values(
        DecodeCase{"utc", "2024-05-01T10:20:30.123Z", QDateTime(day, time, Qt::UTC), true},
        DecodeCase{"noZoneIsUtc", "2024-05-01T10:20:30.123", QDateTime(day, time, Qt::UTC), true},
        DecodeCase{"offsetWithBlank", "2024-05-01T10:20:30.123 +03:30", QDateTime(day, QTime(6, 50, 30, 123), Qt::UTC),
                   false},
        DecodeCase{"offsetWithoutColon", "2024-05-01T10:20:30.123-0500",
                   QDateTime(day, QTime(15, 20, 30, 123), Qt::UTC), false},
        DecodeCase{"hoursOnlyOffset", "2024-05-01T10:20:30+02", QDateTime(day, QTime(8, 20, 30), Qt::UTC), false},
        DecodeCase{"microseconds", "2024-05-01T10:20:30.123456Z", QDateTime(day, time, Qt::UTC), true},
        DecodeCase{"blankSeparator", "2024-05-01 10:20:30Z", QDateTime(day, QTime(10, 20, 30), Qt::UTC), true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DbDateTimeDecoding, FailsOnTextThatIsNoDate) {
    for (const char* text : {"yesterday", "2024-13-01T00:00:00Z", ""}) {
        try {
            SqlCodec::decodeDateTime(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), DbError::Kind::unreadableRow) << text;
        }
    }
}

TEST(DbDateTimeDecoding, LocalTimeRoundTripsAsTheSameInstantInLocalTime) {
    const QDateTime local(day, time, Qt::LocalTime);
    const QString stored = SqlCodec::encodeDateTime(local);
    EXPECT_TRUE(stored.contains(QLatin1Char(' '))) << stored.toStdString();
    const QDateTime read = SqlCodec::decodeDateTime(stored);
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(SqlCodec::sameDateTime(read, local));
}

TEST(DbDateTimeIdentity, UtcFlagCounts) {
    const QDateTime utc(day, time, Qt::UTC);
    EXPECT_TRUE(SqlCodec::sameDateTime(utc, utc));
    EXPECT_FALSE(SqlCodec::sameDateTime(utc, utc.toLocalTime()));
}

TEST(DbDurationEncoding, WholeSecondsTruncatedTowardsZero) {
    EXPECT_EQ(SqlCodec::encodeDuration(90900ms), 90);
    EXPECT_EQ(SqlCodec::encodeDuration(-1500ms), -1);
    EXPECT_EQ(SqlCodec::decodeDuration(90), 90s);
    EXPECT_EQ(SqlCodec::durationText(90900ms), QStringLiteral("0:01:30.900000"));
    EXPECT_EQ(SqlCodec::durationText(-3h), QStringLiteral("-3:00:00.000000"));
}

} // namespace
} // namespace zelno
