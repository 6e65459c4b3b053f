/*
 * Pins the exact text of log lines without a console or a log file. One table feeds times of day
 * to formatLogTime; the other builds LogRecord values by hand and compares what
 * ConsolePrinter::formatLine and FileLogPrinter::formatLines return with literals. Two single
 * tests then cover the optional error and stack trace, which only the file form is checked for
 * here.
 */
#include "core/logger/console_printer.h"
#include "core/logger/file_log_printer.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelno;

namespace {

// One row: a time counted from midnight and the text it must give. The name becomes part of the
// test's name, so it has to be unique within the table and free of spaces.
struct TimeCase {
    const char* name;
    std::chrono::microseconds time;
    const char* text;
};

class LogTimeFormat : public testing::TestWithParam<TimeCase> {};

TEST_P(LogTimeFormat, ShowsMicrosecondsOnlyWhenNotZero) {
    EXPECT_EQ(formatLogTime(GetParam().time), QString::fromLatin1(GetParam().text));
}

// Three digits of milliseconds are present even when zero, and three more follow only if
// microseconds are left over. So 5007us is 5 ms and 7 us and gives .005007, while 999000us is
// exactly 999 ms and gives .999.
INSTANTIATE_TEST_SUITE_P(Log, LogTimeFormat,
                         testing::Values(TimeCase{"Midnight", 0us, "00:00:00.000"},
                                         TimeCase{"WholeMinute", 15h + 44min, "15:44:00.000"},
                                         TimeCase{"Microseconds", 15h + 44min + 123456us, "15:44:00.123456"},
                                         TimeCase{"LeadingZeros", 9h + 5min + 7s + 5007us, "09:05:07.005007"},
                                         TimeCase{"LastMillisecond", 23h + 59min + 59s + 999000us, "23:59:59.999"},
                                         TimeCase{"OneMicrosecond", 1s + 1us, "00:00:01.000001"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    LoggerLevel level;
    const char* console;
    const char* file;
};

class LogRecordLines : public testing::TestWithParam<LineCase> {};

TEST_P(LogRecordLines, ConsoleAndFileLineOfEachLevel) {
    // 2000us is two whole milliseconds, so the expected stamp ends in .002 with no microsecond
    // digits. Both optional parts are absent, which keeps the file form to one line.
    const LogRecord record{GetParam().level,
                           QStringLiteral("changing active profile to: [42]"),
                           QStringLiteral("ProfileRepositoryImpl"),
                           15h + 44min + 1s + 2000us,
                           std::nullopt,
                           std::nullopt};
    EXPECT_EQ(ConsolePrinter::formatLine(record), QString::fromLatin1(GetParam().console));
    EXPECT_EQ(FileLogPrinter::formatLines(record), QString::fromLatin1(GetParam().file));
}

// The console form pads after the level so that the logger name starts in the same column: [INFO]
// takes five spaces and [WARNING] two, both filling eleven characters. The file form ends with a
// newline and the console form does not.
INSTANTIATE_TEST_SUITE_P(
    Log, LogRecordLines,
    testing::Values(LineCase{"Debug", LoggerLevel::Debug,
                             "15:44:01.002 [DEBUG]    [ProfileRepositoryImpl] changing active profile to: [42]",
                             "15:44:01.002 - [D] ProfileRepositoryImpl: changing active profile to: [42]\n"},
                    LineCase{"Info", LoggerLevel::Info,
                             "15:44:01.002 [INFO]     [ProfileRepositoryImpl] changing active profile to: [42]",
                             "15:44:01.002 - [I] ProfileRepositoryImpl: changing active profile to: [42]\n"},
                    LineCase{"Warning", LoggerLevel::Warning,
                             "15:44:01.002 [WARNING]  [ProfileRepositoryImpl] changing active profile to: [42]",
                             "15:44:01.002 - [W] ProfileRepositoryImpl: changing active profile to: [42]\n"},
                    LineCase{"Error", LoggerLevel::Error,
                             "15:44:01.002 [ERROR]    [ProfileRepositoryImpl] changing active profile to: [42]",
                             "15:44:01.002 - [E] ProfileRepositoryImpl: changing active profile to: [42]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Parameterised suites get the prefix Log/, so this plain TEST forms a separate suite and takes no
// fixture or parameter.
TEST(LogRecordLines, FileWritesErrorAndStackTraceOnLinesOfTheirOwn) {
    const LogRecord record{LoggerLevel::Warning,          QStringLiteral("error getting preference[x]"),
                           QStringLiteral("preferences"), 8h,
                           QStringLiteral("bad kind"),    QStringLiteral("#0 read\n#1 main")};
    // The line break inside the stack trace is kept, and the error and the trace each end with a
    // newline of their own.
    EXPECT_EQ(
        FileLogPrinter::formatLines(record),
        QStringLiteral("08:00:00.000 - [W] preferences: error getting preference[x]\nbad kind\n#0 read\n#1 main\n"));
}

TEST(LogRecordLines, FileWritesOnlyThePartsPresent) {
    LogRecord record{LoggerLevel::Error, QStringLiteral("failed"), QStringLiteral("app"), 8h,
                     std::nullopt,       QStringLiteral("#0 main")};
    EXPECT_EQ(FileLogPrinter::formatLines(record), QStringLiteral("08:00:00.000 - [E] app: failed\n#0 main\n"));
    // Swaps which part is present, so each one is seen alone; an absent part must not leave an
    // empty line.
    record.error = QStringLiteral("boom");
    record.stackTrace.reset();
    EXPECT_EQ(FileLogPrinter::formatLines(record), QStringLiteral("08:00:00.000 - [E] app: failed\nboom\n"));
}

} // namespace
