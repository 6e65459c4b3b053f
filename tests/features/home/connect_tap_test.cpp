/*
 * Runs the action behind a connect button tap against the connection fixture and checks what
 * reaches the dialog host and the core. Each test first waits for the disconnected state, so that
 * the tap starts from a known point, then awaits runConnectTap. Calls to the core are counted by
 * name, which shows whether a connection was started or stopped.
 */
#include "connection_fixture.h"
#include "features/common/data/dialog_request.h"
#include "features/home/notifier/connect_tap.h"

namespace zelno::test {
namespace {

const QString kLink = QStringLiteral("vless://a@first.example:1#First");

class ConnectTapTest : public ConnectionFixture {};

TEST_F(ConnectTapTest, WithoutAnActiveProfileTheNoticeComesFirstThenTheAddSheetAndTheConnectionIsLeftAlone) {
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    runTask(runConnectTap(*container, ConnectButtonTap::connect));

    ASSERT_EQ(dialogHost->dialogs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<dialog::NoActiveProfile>(dialogHost->dialogs[0]));
    // The sheet is waited for on its own, since it may open after the tap's task has ended; the
    // notice is already there by then.
    ASSERT_TRUE(waitUntil([this] { return !dialogHost->sheets.empty(); }));
    EXPECT_EQ(describeSheet(dialogHost->sheets[0]), "addProfile <none>");
    // No start was asked of the core, so the unchanged state below is not just a connection that
    // has yet to begin.
    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_TRUE(isData<Disconnected>());
}

TEST_F(ConnectTapTest, WithAnActiveProfileATapConnectsAndTheNextDisconnects) {
    addProfile(kLink);
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    runTask(runConnectTap(*container, ConnectButtonTap::connect));
    // The connection state is polled for up to ten seconds rather than expected as soon as the
    // task returns.
    ASSERT_TRUE(waitUntil([this] { return isData<Connected>(); }, Millis(10000)));
    EXPECT_TRUE(dialogHost->dialogs.empty());

    runTask(runConnectTap(*container, ConnectButtonTap::disconnect));
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }, Millis(10000)));
    EXPECT_EQ(callCount("Stop"), 1);
}

TEST_F(ConnectTapTest, ATapWithoutAnActionDoesNothing) {
    // With a profile present, a missing Start can only be due to the tap being none, not to the
    // notice for a missing profile.
    addProfile(kLink);
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    runTask(runConnectTap(*container, ConnectButtonTap::none));
    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_TRUE(dialogHost->dialogs.empty());
}

} // namespace
} // namespace zelno::test
