/*
 * Watches the log stream of a real repository and service over a core server, with messages sent
 * through the server's control interface. The fixture starts the server, then the service, then
 * builds the repository on top, and each test collects the lists it receives. Messages arrive
 * asynchronously, so a test first waits for the core's listeners, then sends, then polls until the
 * wanted list is there. The last test leaves out the service's set-up and expects the stream to
 * end at once.
 */
#include "core_service_fixture.h"
#include "features/log/data/log_repository.h"
#include "features/log/model/logs_overview_state.h"

#include <gtest/gtest.h>

namespace zelno::test {
namespace {

class LogWatchTest : public CoreServiceFixture {
protected:
    void SetUp() override {
        CoreServiceFixture::SetUp();
        startCoreServer();
        // Trace is set as the core's log level because the tests send TRACE lines and expect them
        // back.
        makeService({}, true, {coreLogLevelOptionProvider.overrideWithValue(LogLevel::trace)});
        setUpService();
        repository = std::make_shared<LogRepository>(service, LogPathResolver{directories.workingDir});
    }

    void emitLogs(std::initializer_list<std::pair<qcore::LogLevel, std::string>> lines) {
        qstandin::EmitLogsRequest request;
        for (const auto& [level, text] : lines) {
            auto* message = request.add_messages();
            message->set_level(level);
            message->set_message(text);
            // These seconds are 2024-05-01 10:00:00 UTC, the time the first test reads back from
            // an entry.
            message->mutable_time()->set_seconds(1714557600);
        }
        qcommon::Empty empty;
        ASSERT_TRUE(server->control()->EmitLogs(limitedContext().get(), request, &empty).ok());
    }

    std::shared_ptr<LogRepository> repository;
    std::vector<std::expected<QList<LogEntity>, LogFailure>> lists;
};

TEST_F(LogWatchTest, EveryListArrivesAsEntriesOldestFirst) {
    auto subscription = repository->watchLogs().listen([this](const auto& list) { lists.push_back(list); });
    // Two listener calls have to be open before anything is sent: a message sent while they are
    // still opening can be lost, and the wait below would then time out.
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 2; }));
    emitLogs({{qcore::WARNING, "first"}, {qcore::TRACE, "second"}});

    // An earlier list may be shorter, so the poll waits for both entries. It checks that the
    // newest result holds a list before reading its size, since it may be a failure instead.
    ASSERT_TRUE(waitUntil([this] { return !lists.empty() && lists.back() && lists.back()->size() == 2; }));
    const QList<LogEntity>& entries = *lists.back();
    EXPECT_EQ(entries[0].message, QStringLiteral("first"));
    EXPECT_EQ(entries[0].level, LogLevel::warn);
    // The TRACE message arrives as debug, because no entry is given the level trace.
    EXPECT_EQ(entries[1].level, LogLevel::debug);
    EXPECT_EQ(formatUtcTime(entries[1].time), QStringLiteral("2024-05-01 10:00:00.000Z"));
}

TEST_F(LogWatchTest, AfterClearingTheNextListHoldsOnlyWhatCameAfter) {
    auto subscription = repository->watchLogs().listen([this](const auto& list) { lists.push_back(list); });
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 2; }));
    emitLogs({{qcore::ERROR, "before"}});
    ASSERT_TRUE(waitUntil([this] { return !lists.empty(); }));
    const std::size_t listsBefore = lists.size();

    ASSERT_TRUE(runTask(repository->clearLogs()));
    // Clearing sends no list of its own, so the next one to arrive past this count must come from
    // the message sent after it.
    EXPECT_EQ(lists.size(), listsBefore);
    emitLogs({{qcore::ERROR, "after"}});
    ASSERT_TRUE(waitUntil([this, listsBefore] { return lists.size() > listsBefore; }));
    ASSERT_TRUE(lists.back());
    ASSERT_EQ(lists.back()->size(), 1);
    EXPECT_EQ(lists.back()->front().message, QStringLiteral("after"));
}

// The core begins its own messages with its local time stamp, the two words the page leaves out of a row, so the
// page shows the rest whole.
TEST_F(LogWatchTest, TheCoresOwnMessagesShowWholeOnThePage) {
    auto subscription = repository->watchLogs().listen([this](const auto& list) { lists.push_back(list); });
    ASSERT_TRUE(waitUntil([this] { return callCount("LogListener") == 2; }));
    // Gives the rows of the newest list as the page would show them; no list yet, or a failure,
    // gives no rows.
    const auto shown = [this] {
        QStringList rows;
        if (!lists.empty() && lists.back()) {
            for (const LogEntity& entry : *lists.back())
                rows << extractMessage(entry.message);
        }
        return rows;
    };

    // A refused start restarts the listeners, and one that reopens meanwhile may drop a message in flight.
    const QString failed = QStringLiteral("failed to start: config path is empty");
    // At most 20 tries with up to 500 ms of waiting each. The result of the inner wait is ignored,
    // since the loop condition and the final check look at the rows again.
    for (int attempt = 0; attempt < 20 && !shown().contains(failed); ++attempt) {
        runTask(service->start(QString(), QStringLiteral("none"), false));
        waitUntil([&] { return shown().contains(failed); }, Millis(500));
    }

    EXPECT_TRUE(shown().contains(failed)) << shown().join(u'|').toStdString();
}

TEST_F(LogWatchTest, BeforeTheCoreIsSetUpTheStreamEndsEmpty) {
    // Replaces the service from SetUp with one on which setUpService() is never called.
    makeService();
    repository = std::make_shared<LogRepository>(service, LogPathResolver{directories.workingDir});
    bool ended = false;
    auto subscription = repository->watchLogs().listen([this](const auto& list) { lists.push_back(list); }, {},
                                                       [&ended] { ended = true; });
    // Checked without waiting: the end must be reported during listen() itself.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(lists.empty());
}

} // namespace
} // namespace zelno::test
