/*
 * Checks how a core log message becomes an app log entry: its level, its time and its text. A
 * helper builds the message from plain numbers, the parser converts it, and the tests read the
 * entry's fields or its printed form. The last test stands apart and fixes the levels offered as
 * choices.
 */
#include "features/log/data/log_parser.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

// Takes the level as an int so that a number without a named level, such as 42, can be sent too.
qcore::LogMessage logMessage(int level, std::int64_t seconds, std::int32_t nanos, const std::string& text = "m") {
    qcore::LogMessage message;
    message.set_level(static_cast<qcore::LogLevel>(level));
    message.mutable_time()->set_seconds(seconds);
    message.mutable_time()->set_nanos(nanos);
    message.set_message(text);
    return message;
}

struct LevelCase {
    int core;
    LogLevel level;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelCase; without it a failing case prints as raw bytes.
void PrintTo(const LevelCase& value, std::ostream* out) {
    *out << value.core;
}

class LogLevelMappingTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelMappingTest, CoreLevelBecomesTheAppLevel) {
    EXPECT_EQ(LogParser::parseLogProto(logMessage(GetParam().core, 0, 0)).level, GetParam().level);
}

// Trace and levels the core may add later read as debug; no entry is ever trace or panic.
INSTANTIATE_TEST_SUITE_P(Levels, LogLevelMappingTest,
                         testing::Values(LevelCase{qcore::TRACE, LogLevel::debug},
                                         LevelCase{qcore::DEBUG, LogLevel::debug},
                                         LevelCase{qcore::INFO, LogLevel::info},
                                         LevelCase{qcore::WARNING, LogLevel::warn},
                                         LevelCase{qcore::ERROR, LogLevel::error},
                                         LevelCase{qcore::FATAL, LogLevel::fatal}, LevelCase{42, LogLevel::debug}));

TEST(LogParserTest, TimeKeepsMicrosecondsAndTheMessageStaysAsSent) {
    // 1 s and 1999 ns make 1,000,001 microseconds: the last 999 ns are cut off, not rounded up.
    const LogEntity entity = LogParser::parseLogProto(logMessage(qcore::WARNING, 1, 1999, "+0000 2024 line\nnext"));
    EXPECT_EQ(entity.time.time_since_epoch(), std::chrono::microseconds(1'000'001));
    EXPECT_EQ(entity.message, QStringLiteral("+0000 2024 line\nnext"));
    EXPECT_EQ(textOf(entity), QStringLiteral("LogEntity(level: LogLevel.warn, time: 1970-01-01 00:00:01.000001Z, "
                                             "message: +0000 2024 line\nnext)"));
}

// The three millisecond digits are printed even when they are zero; three more follow when the
// microseconds aren't zero. So 1000 ns gives .000001, and 123,456,789 ns gives .123456 without the
// last 789 ns.
TEST(LogParserTest, TimesPrintMillisecondsAndMicrosecondsOnlyWhenPresent) {
    const auto at = [](std::int64_t seconds, std::int32_t nanos) {
        return formatUtcTime(LogParser::parseLogProto(logMessage(qcore::INFO, seconds, nanos)).time);
    };
    EXPECT_EQ(at(1714557600, 0), QStringLiteral("2024-05-01 10:00:00.000Z"));
    EXPECT_EQ(at(1714557600, 123'000'000), QStringLiteral("2024-05-01 10:00:00.123Z"));
    EXPECT_EQ(at(1714557600, 123'456'789), QStringLiteral("2024-05-01 10:00:00.123456Z"));
    EXPECT_EQ(at(1714557600, 1000), QStringLiteral("2024-05-01 10:00:00.000001Z"));
}

TEST(LogLevelChoicesTest, TheFirstFourLevelsEndingWithWarn) {
    EXPECT_EQ(logLevelChoices, (std::array{LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn}));
}

} // namespace
} // namespace zelno
