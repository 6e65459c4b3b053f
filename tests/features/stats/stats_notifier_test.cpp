/*
 * Checks that the stats provider yields an empty record without a connection, core figures while
 * connected, and zeros as plain data once the stream fails. The listener set up by the fixture
 * collects the values in order, and the tests wait on the latest one while counting stream calls
 * to the core. The last two tests cover how long the provider lives without listeners and whether
 * the sidebar choice is kept in storage.
 */
#include "features/stats/data/stats_repository.h"
#include "features/stats/notifier/show_all_sidebar_stats.h"
#include "features/stats/notifier/stats_notifier.h"
#include "running_core_fixture.h"

#include <google/protobuf/util/message_differencer.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

// Compares by protobuf fields with a default message, so a single figure other than zero makes the
// record count as not empty.
bool isEmptyRecord(const qcore::SystemInfo& info) {
    return google::protobuf::util::MessageDifferencer::Equals(info, qcore::SystemInfo());
}

class StatsNotifierTest : public RunningCoreFixture {
protected:
    // Clearing first means shown() is null until the new subscription delivers something, so a
    // wait cannot succeed on a value left from an earlier one.
    void watch() {
        states.clear();
        watching = container->listen(
            statsNotifierProvider,
            [this](const AsyncValue<qcore::SystemInfo>*, const AsyncValue<qcore::SystemInfo>& next) {
                states.push_back(next);
            },
            true);
    }

    // Points into the last element of states, which a later push_back may move, so callers ask
    // again instead of keeping the pointer.
    const qcore::SystemInfo* shown() const { return states.empty() ? nullptr : states.back().valueOrNull(); }

    std::vector<AsyncValue<qcore::SystemInfo>> states;
    ProviderSubscription<AsyncValue<qcore::SystemInfo>> watching;
};

TEST_F(StatsNotifierTest, WithoutAConnectionTheValueIsTheEmptyRecordAndTheCoreIsNotAsked) {
    watch();
    ASSERT_TRUE(waitUntil([&] { return shown() != nullptr; }));
    EXPECT_TRUE(isEmptyRecord(*shown()));
    EXPECT_EQ(callCount("GetSystemInfoStream"), 0);
}

TEST_F(StatsNotifierTest, WhileConnectedTheCoreFiguresArriveAndAStreamErrorLeavesZerosUntilTheConnectionChanges) {
    startCore({"alpha"});
    setRunning(true);
    watch();
    ASSERT_TRUE(waitUntil([&] { return shown() && shown()->uplinktotal() > 0; }));
    EXPECT_GT(shown()->downlinktotal(), 0);

    breakStreams("GetSystemInfoStream", "stream reset");
    ASSERT_TRUE(waitUntil([&] { return shown() && isEmptyRecord(*shown()); }));
    EXPECT_TRUE(states.back().isData());
    // This wait is meant to run out: zeros must hold for 1.5 s, which shows that the stream is not
    // reopened on its own.
    EXPECT_FALSE(waitUntil([&] { return !isEmptyRecord(*shown()); }, 1500ms));

    setRunning(false);
    setRunning(true);
    ASSERT_TRUE(waitUntil([&] { return shown() && shown()->uplinktotal() > 0; }));
    // One call for the first connection and one for the second; a retry after the error would make
    // it three.
    EXPECT_EQ(callCount("GetSystemInfoStream"), 2);
}

TEST_F(StatsNotifierTest, AStreamRefusedByTheCoreShowsTheEmptyRecord) {
    startCore({"alpha"});
    script("GetSystemInfoStream", [](qstandin::Outcome& outcome) {
        outcome.set_status_code(grpc::StatusCode::UNAVAILABLE);
        outcome.set_status_message("no stats");
    });
    setRunning(true);
    watch();
    ASSERT_TRUE(waitUntil([&] { return callCount("GetSystemInfoStream") == 1 && shown(); }));
    EXPECT_TRUE(states.back().isData());
    EXPECT_TRUE(isEmptyRecord(*shown()));
}

TEST_F(StatsNotifierTest, ItOutlivesItsLastListenerByTenSeconds) {
    VirtualScheduler time;
    watch();
    watching.close();
    time.advance(9900ms);
    EXPECT_TRUE(container->exists(statsNotifierProvider));
    // Listening again cancels the first countdown. By the next check 19.8 s have passed since the
    // first close but only 9.9 s since the second, and the further 200 ms bring that to 10.1 s.
    watch();
    watching.close();
    time.advance(9900ms);
    EXPECT_TRUE(container->exists(statsNotifierProvider));
    time.advance(200ms);
    EXPECT_FALSE(container->exists(statsNotifierProvider));
}

TEST_F(StatsNotifierTest, TheExpandedChoiceIsStoredAndSurvivesARestart) {
    auto listening = container->listen(showAllSidebarStatsProvider, [](const bool*, const bool&) {});
    EXPECT_FALSE(container->read(showAllSidebarStatsProvider));
    runTask(container->notifier(showAllSidebarStatsProvider).update(true));
    EXPECT_TRUE(container->read(showAllSidebarStatsProvider));
    listening.close();

    // The subscription is closed before the service is dropped, and the value read after reopening
    // has to come from storage.
    dropService();
    open();
    EXPECT_TRUE(container->read(showAllSidebarStatsProvider));
}

} // namespace
} // namespace zelno::test
