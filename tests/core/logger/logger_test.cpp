/*
 * Drives records from Logger calls through the printer installed in LogRoot to the console, the
 * log file or a printer that keeps them in memory. The installed printer and its threshold are
 * shared by all loggers, so each test sets up its own and logging is put back to its first stage
 * afterwards. Most tests run under virtual time, which makes the stamps exact; LoggerClock uses
 * the real clock instead.
 */
#include "core/logger/log_root.h"
#include "core/logger/logger.h"
#include "core/logger/logger_controller.h"
#include "state/scheduler.h"
#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using namespace zelno;

namespace {

// Stores a copy of each record that passes the threshold. The lock covers writes only; the tests
// read the list without it, which works because they log from the same thread that reads.
class RecordingPrinter final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override {
        std::lock_guard lock(mutex);
        records.push_back(record);
    }
    std::mutex mutex;
    std::vector<LogRecord> records;
};

// A file that can't be opened reads as empty, so a missing log shows up as a mismatch with the
// expected text, not as an error of its own.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, not the
// calling test. The file is closed on return, so the bytes are written out before the caller goes
// on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class LoggerFixture : public testing::Test {
protected:
    // TearDown runs before the members are destroyed, so logging leaves the test's printer while
    // the directory and the virtual time still exist.
    void TearDown() override { LoggerController::preInit(); }

    // Time starts at 15:44:00.000, the stamp expected in tests that never call advance.
    VirtualScheduler time{QDateTime(QDate(2026, 12, 13), QTime(15, 44))};
    QTemporaryDir dir;
    // Must stay below dir: members are initialised in order of declaration, and this initialiser
    // calls dir.filePath.
    QString logPath = dir.filePath(QStringLiteral("app.log"));
    Logger logger{QStringLiteral("bootstrap")};
};

// Walks through the three stages in order: preInit logs to the console alone, init adds the file,
// and postInit raises the threshold from debug to info.
TEST_F(LoggerFixture, StartUpStagesDecideWhereRecordsGoAndWhichLevelsPass) {
    writeFile(logPath, "a previous run\n");
    testing::internal::CaptureStdout();

    LoggerController::preInit();
    logger.debug(QStringLiteral("before the log file"));
    LoggerController::init(logPath);
    // Calling init must leave the old contents in place; they are gone only once new records have
    // been written, as the last check shows.
    EXPECT_EQ(readAll(logPath), QByteArray("a previous run\n"));
    time.advance(1500ms);
    logger.debug(QStringLiteral("initializing [directories]"));
    // postInit returns a task, so it has to be run to take effect before the next two records are
    // logged.
    test::runTask(LoggerController::postInit());
    // Moves the clock from 15:44:01.500 to 15:44:01.501, the stamp of the info record below.
    time.advance(1ms);
    logger.debug(QStringLiteral("dropped"));
    logger.info(QStringLiteral("initializing [preferences]"));

    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "15:44:00.000 [DEBUG]    [bootstrap] before the log file\n"
              "15:44:01.500 [DEBUG]    [bootstrap] initializing [directories]\n"
              "15:44:01.501 [INFO]     [bootstrap] initializing [preferences]\n");
    // The file lacks the first line seen on the console, since that record was logged before init
    // supplied a path.
    EXPECT_EQ(readAll(logPath), QByteArray("15:44:01.500 - [D] bootstrap: initializing [directories]\n"
                                           "15:44:01.501 - [I] bootstrap: initializing [preferences]\n"));
}

TEST_F(LoggerFixture, WarningWithErrorAndStackTrace) {
    LoggerController::init(logPath);
    testing::internal::CaptureStdout();
    Logger(QStringLiteral("preferences"))
        .warning(QStringLiteral("error getting preference[locale]"), QStringLiteral("wrong kind"),
                 QStringLiteral("#0 read"));
    // The console shows the stack trace but leaves out the error text "wrong kind"; the file,
    // checked next, holds both.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "15:44:00.000 [WARNING]  [preferences] error getting preference[locale]\n#0 read\n");
    EXPECT_EQ(readAll(logPath),
              QByteArray("15:44:00.000 - [W] preferences: error getting preference[locale]\nwrong kind\n#0 read\n"));
}

// A writer that kept its old offset after the file was cut to zero length would write far past the
// new end, and the gap would read back as zero bytes. The next record must land at the start
// instead.
TEST_F(LoggerFixture, FileEmptiedByAnotherHandleHoldsNoHole) {
    LoggerController::init(logPath);
    testing::internal::CaptureStdout();
    logger.info(QStringLiteral("a long first line that leaves the write position far from the start"));
    {
        // The scope closes this second handle before logging goes on.
        QFile other(logPath);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    logger.info(QStringLiteral("after emptying"));
    // The text is not needed, but a capture has to be ended before another test can start one.
    testing::internal::GetCapturedStdout();

    const QByteArray contents = readAll(logPath);
    EXPECT_FALSE(contents.contains('\0'));
    EXPECT_EQ(contents, QByteArray("15:44:00.000 - [I] bootstrap: after emptying\n"));
}

TEST_F(LoggerFixture, RecordBelowThresholdNeverReachesThePrinter) {
    auto printer = std::make_shared<RecordingPrinter>();
    // The threshold is inclusive: of the four records below, the warning and the error pass.
    LogRoot::install(printer, LoggerLevel::Warning);
    logger.debug(QStringLiteral("d"));
    logger.info(QStringLiteral("i"));
    logger.warning(QStringLiteral("w"));
    logger.error(QStringLiteral("e"));
    ASSERT_EQ(printer->records.size(), 2u);
    EXPECT_EQ(printer->records[0].level, LoggerLevel::Warning);
    EXPECT_EQ(printer->records[1].level, LoggerLevel::Error);

    // Off lies above Error, so the count stays at two even for an error.
    LogRoot::install(printer, LoggerLevel::Off);
    logger.error(QStringLiteral("silenced"));
    EXPECT_EQ(printer->records.size(), 2u);
}

// Takes no fixture, so no virtual time is set up and the stamps come from the system clock.
TEST(LoggerClock, RecordsUnderTheRealClockCarryMicroseconds) {
    auto printer = std::make_shared<RecordingPrinter>();
    LogRoot::install(printer, LoggerLevel::All);
    const Logger logger(QStringLiteral("app"));
    const QTime before = QTime::currentTime();
    for (int i = 0; i < 50; ++i)
        logger.info(QStringLiteral("tick"));
    // There is no TearDown here to do this. It comes before the checks because a failing ASSERT
    // would leave the test early with the printer still installed.
    LoggerController::preInit();

    ASSERT_EQ(printer->records.size(), 50u);
    // A record's time is a duration since midnight, cut to milliseconds here because QTime holds
    // nothing finer.
    const auto first = std::chrono::duration_cast<std::chrono::milliseconds>(printer->records.front().time);
    // One second of tolerance covers the delay between reading the clock and logging the first
    // record.
    EXPECT_LE(std::abs(QTime::fromMSecsSinceStartOfDay(static_cast<int>(first.count())).msecsTo(before)), 1000);
    // A microsecond part of zero in all fifty records would mean the clock stops at milliseconds.
    EXPECT_TRUE(
        std::ranges::any_of(printer->records, [](const LogRecord& record) { return record.time.count() % 1000 != 0; }));
}

TEST_F(LoggerFixture, InstallingAPrinterReplacesThePreviousOne) {
    auto first = std::make_shared<RecordingPrinter>();
    auto second = std::make_shared<RecordingPrinter>();
    LogRoot::install(first, LoggerLevel::All);
    logger.info(QStringLiteral("one"));
    LogRoot::install(second, LoggerLevel::All);
    logger.info(QStringLiteral("two"));
    // The first printer stays at one record, so install swaps printers and does not add to a list.
    EXPECT_EQ(first->records.size(), 1u);
    ASSERT_EQ(second->records.size(), 1u);
    EXPECT_EQ(second->records[0].message, QStringLiteral("two"));
}

TEST_F(LoggerFixture, ErrorHooksLogOnTheAppLogger) {
    auto printer = std::make_shared<RecordingPrinter>();
    LogRoot::install(printer, LoggerLevel::All);

    // The true flag keeps this report out of the log: three hook calls leave two records.
    Logger::logFrameworkError(FrameworkErrorReport{QStringLiteral("ignored"), {}, true});
    Logger::logFrameworkError(FrameworkErrorReport{QStringLiteral("layout failed"), QStringLiteral("#0 paint"), false});
    // The message and the error text both come from what() of the exception.
    EXPECT_TRUE(Logger::logPlatformDispatcherError(std::make_exception_ptr(std::runtime_error("lost reply"))));

    ASSERT_EQ(printer->records.size(), 2u);
    const LogRecord& framework = printer->records[0];
    EXPECT_EQ(framework.level, LoggerLevel::Error);
    EXPECT_EQ(framework.loggerName, QStringLiteral("app"));
    EXPECT_EQ(framework.message, QStringLiteral("Qt Error: layout failed"));
    EXPECT_EQ(framework.error, QStringLiteral("layout failed"));
    EXPECT_EQ(framework.stackTrace, QStringLiteral("#0 paint"));
    const LogRecord& platform = printer->records[1];
    EXPECT_EQ(platform.loggerName, QStringLiteral("app"));
    EXPECT_EQ(platform.message, QStringLiteral("PlatformDispatcherError: lost reply"));
    EXPECT_EQ(platform.error, QStringLiteral("lost reply"));
    // An exception_ptr carries no stack trace, so the field stays unset and is not an empty
    // string.
    EXPECT_EQ(platform.stackTrace, std::nullopt);
}

TEST_F(LoggerFixture, CriticalQtMessagesReachTheFrameworkHook) {
    auto printer = std::make_shared<RecordingPrinter>();
    LogRoot::install(printer, LoggerLevel::All);
    Logger::installFrameworkErrorHook();
    qCritical("widget tree broken");
    // Passing null brings back Qt's default handler. Without it, Qt messages from later tests in
    // this process would still go to the hook. It is done before the ASSERT, which may return
    // early.
    qInstallMessageHandler(nullptr);
    ASSERT_EQ(printer->records.size(), 1u);
    EXPECT_EQ(printer->records[0].message, QStringLiteral("Qt Error: widget tree broken"));
}

// Only the wholeness of lines is checked, not their order, which depends on how the threads are
// scheduled.
TEST_F(LoggerFixture, RecordsFromSeveralThreadsStayWholeLines) {
    LoggerController::init(logPath);
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const Logger worker(QStringLiteral("DbWorker%1").arg(t));
            for (int i = 0; i < 100; ++i)
                worker.info(QStringLiteral("query [%1]").arg(i));
        });
    for (auto& thread : threads)
        thread.join();
    testing::internal::GetCapturedStdout();

    const QList<QByteArray> lines = readAll(logPath).split('\n');
    // Four threads with 100 records each write 400 lines, and the newline after the last one makes
    // split return an empty 401st piece, which the loop leaves out.
    ASSERT_EQ(lines.size(), 401);
    // The pattern is anchored at both ends, so a line with text from two threads mixed in fails.
    // The stamp is constant because virtual time never advances here.
    for (qsizetype i = 0; i < 400; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^15:44:00\.000 - \[I\] DbWorker\d: query \[\d+\]$)"))
                        .match(QString::fromUtf8(lines[i]))
                        .hasMatch())
            << lines[i].constData();
}

} // namespace
