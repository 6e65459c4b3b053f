/*
 * Drives the connection notifier against a core server that records each call, and checks four
 * things after an action: the notifier's value, the recorded calls, the dialogs shown and the
 * lines logged. Refusals are scripted in the server, and dialog answers queued in the fake host,
 * before the action that meets them. Statuses come back over a stream, so a finished toggle does
 * not mean the new status has arrived, and the tests poll with waitUntil before they check it.
 * Most counts rest on one profile stored during set-up and on the core not having been started
 * yet.
 */
#include "connection_fixture.h"
#include "core/model/error_text.h"
#include "core/preferences/preferences.h"
#include "features/chain/notifier/chain_mode_actions.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/settings/data/config_options.h"
#include "features/settings/notifier/config_option_notifier.h"

#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// Stored by SetUp for every test. The second link is added only where a test needs another profile
// to switch from or to.
const QString kFirst = QStringLiteral("vless://a@first.example:1#First");
const QString kSecond = QStringLiteral("vless://a@second.example:1#Second");

class ConnectionNotifierTest : public ConnectionFixture {
protected:
    // The base set-up has to run first, since it opens the repository that addProfile writes to.
    // Storing the profile also makes it the active one, so a test can connect without further
    // preparation.
    void SetUp() override {
        ConnectionFixture::SetUp();
        first = addProfile(kFirst);
    }

    // Decides the reply to one Start call. It has to be called before the toggle, as the outcome
    // must be waiting in the server when the call comes in.
    void answerStart(qcore::MessageType type, const std::string& message) {
        script("Start", [type, message](qstandin::Outcome& outcome) {
            outcome.mutable_core_info()->set_messagetype(type);
            outcome.mutable_core_info()->set_message(message);
        });
    }

    // Connected with a second profile active, then a restart the core refuses: the value is error, carrying
    // connected, and the core still runs.
    void failAReconnect() {
        // The added profile becomes the active one, so the core runs on the second profile when
        // the reconnect below asks for the first.
        addProfile(kSecond);
        connectAndWait();
        // Scripted for one use, so only the next Restart is refused.
        script("Restart", [](qstandin::Outcome& outcome) {
            outcome.mutable_core_info()->set_messagetype(qcore::ERROR_READING_CONFIG);
            outcome.mutable_core_info()->set_message("no file");
        });
        // The first profile is passed straight to the notifier and the store is not touched: the
        // second stays active there. A later setAsActive(first) is therefore a real change, which
        // the test that switches after the failure depends on.
        runTask(connection().reconnect(first));
        // No polling is needed here, the value is already error when the reconnect has run. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(connectionValue().isError());
    }

    bool startedByUser() { return container->read(Preferences::startedByUser); }

    // The status lines of the notifier, in order.
    QStringList statusLines() {
        // The lines keep their level letter and logger name, so tests compare whole lines. A
        // search for the CONNECTED line thus cannot match a DISCONNECTED one.
        return linesOf(QStringLiteral("ConnectionNotifier")).filter(QStringLiteral("connection status: "));
    }

    // A placeholder until SetUp assigns the profile as stored, with the id that the tests switch
    // to, delete and build file paths from.
    ProfileEntity first = LocalProfileEntity{};
};

TEST_F(ConnectionNotifierTest, ConnectStartsTheCoreWithTheActiveProfilesFileAndFollowsItsStatus) {
    connectAndWait();

    const qcore::StartRequest start = received().last_start();
    EXPECT_EQ(QString::fromStdString(start.configpath()), configPath(first.id()));
    EXPECT_EQ(QString::fromStdString(start.configname()), first.name());
    // Presence and value are checked apart: the field has to be sent explicitly, not merely read
    // back as a default.
    EXPECT_TRUE(start.has_disablememorylimit());
    EXPECT_TRUE(start.disablememorylimit());
    // A first start is not delayed, while the restart on a profile switch, tested further down,
    // sends true.
    EXPECT_FALSE(start.delaystart());
    EXPECT_TRUE(startedByUser());
    const QStringList lines = statusLines();
    const qsizetype connecting = lines.indexOf(QStringLiteral("I ConnectionNotifier: connection status: CONNECTING"));
    // indexOf gives -1 for a missing line. Without this check a log with no CONNECTING line and
    // CONNECTED at index 0 would pass the order check below, as 0 is greater than -1.
    ASSERT_GE(connecting, 0) << lines.join(u'\n').toStdString();
    EXPECT_GT(lines.indexOf(QStringLiteral("I ConnectionNotifier: connection status: CONNECTED")), connecting);
    EXPECT_TRUE(container->read(serviceRunningProvider));
}

TEST_F(ConnectionNotifierTest, ToggleWhileConnectedStopsTheCore) {
    connectAndWait();

    runTask(connection().toggleConnection());

    // The stop is reported through the status stream, so the value is polled; the checks after it
    // rely on that status having arrived.
    EXPECT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    EXPECT_EQ(callCount("Stop"), 1);
    EXPECT_FALSE(startedByUser());
    EXPECT_EQ(statusLines().last(), QStringLiteral("I ConnectionNotifier: connection status: DISCONNECTED"));
    EXPECT_FALSE(container->read(serviceRunningProvider));
}

TEST_F(ConnectionNotifierTest, PressingConnectTwiceQuicklyStartsTheCoreOnce) {
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    runTask(connection().toggleConnection());
    // Sent without waiting for the connected status. Ending connected with one Start shows that
    // the second press neither started the core again nor stopped it.
    runTask(connection().toggleConnection());

    ASSERT_TRUE(waitUntil([this] { return isData<Connected>(); }, Millis(10000)));
    EXPECT_EQ(callCount("Start"), 1);
}

// The start restarts the core's status listener, whose first answer replays the stopped core and replaces the value
// the notifier holds then. A user closes the alert long after that answer; the fake host waits for it too, or on a
// loaded machine the answer could come after the error and replace it.
TEST_F(ConnectionNotifierTest, ADeniedStartShowsTheMissingPermissionAlertAndEndsInTheErrorValue) {
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    answerStart(qcore::START_SERVICE, "permission denied");
    // Has to be in place before the toggle, so that the alert stays open until the test completes
    // it.
    dialogHost->holdOpen = std::make_shared<Completion<void>>();

    runTask(connection().toggleConnection());

    ASSERT_TRUE(waitUntil([this] { return !dialogHost->dialogs.empty() && statusListenerAnswered(); }, Millis(10000)));
    EXPECT_FALSE(connectionValue().isError()) << "the value becomes error only once the alert is closed";
    // The field is emptied before the completion fires, so a later dialog is not held, and the
    // exchanged pointer keeps the completion alive during the call.
    std::exchange(dialogHost->holdOpen, nullptr)->complete();
    ASSERT_TRUE(waitUntil([this] { return connectionValue().isError(); }, Millis(10000)));
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("alert: Missing VPN permission | permission denied")})
        << "the core's reason without the names of the protocol";
    EXPECT_FALSE(startedByUser());
    EXPECT_TRUE(linesOf(QStringLiteral("ConnectionNotifier"))
                    .contains(QStringLiteral("W ConnectionNotifier: error connecting")));
}

// The core as the app runs it, over v2ray, which cannot serve VPN mode.
class RealEngineConnectionTest : public ConnectionNotifierTest {
protected:
    // The engine kind has to be set before the base set-up, which starts the server with it. With
    // V2ray the fixture also leaves engineReachProvider alone, so the app's own answer about what
    // the engine can reach is the one tested.
    void SetUp() override {
        engineKind = corelib::EngineKind::V2ray;
        ConnectionNotifierTest::SetUp();
    }
};

// The user reads what the engine cannot do and what to choose instead, and the core is not asked to start.
TEST_F(RealEngineConnectionTest, VpnModeIsRefusedBeforeTheCoreIsAskedWithWhatToChooseInstead) {
    runTask(container->notifier(ConfigOptions::serviceMode).update(ServiceMode::tun));
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    // Counted just before the toggle, so option records sent earlier do not matter: only a new one
    // would break the comparison below.
    const int optionsBefore = callCount("ChangeQuorvelSettings");

    runTask(connection().toggleConnection());

    ASSERT_TRUE(waitUntil([this] { return connectionValue().isError(); }, Millis(10000)));
    EXPECT_EQ(errorText(connectionValue().error()),
              QStringLiteral("ConnectionFailure.engineCannotReach(service: EngineService.vpnMode)"));
    EXPECT_EQ(shownDialogs(),
              QStringList{QStringLiteral(
                  "alert: VPN mode is not available | The engine cannot capture all traffic: VPN mode needs a TUN "
                  "device, which it cannot open. Choose \"Proxy service only\" or \"Set system proxy\" as the "
                  "service mode, then connect again.")});
    EXPECT_EQ(callCount("ChangeQuorvelSettings"), optionsBefore);
    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_FALSE(startedByUser());
}

// The level picks which of the two modes counts. Each case gives the other level the opposite
// mode, so reading the wrong one would show the other license: with extraSecurity, warp and
// psiphon, the warp license is expected, and a psiphon license would reveal the mix-up.
struct ConsentCase {
    const char* name;
    ChainStatus level;
    ChainMode extraSecurityMode;
    ChainMode unblockerMode;
    // The dialogs shown, in order, when every consent is declined.
    QStringList shown;
};

class ConsentTest : public ConnectionNotifierTest, public testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentTest, ADeclinedConsentFailsTheConnectWithNothingSentToTheCore) {
    runTask(container->notifier(ConfigOptions::chainStatus).update(GetParam().level));
    runTask(container->notifier(ConfigOptions::extraSecurityMode).update(GetParam().extraSecurityMode));
    runTask(container->notifier(ConfigOptions::unblockerMode).update(GetParam().unblockerMode));
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    const int optionsBefore = callCount("ChangeQuorvelSettings");
    // One answer for two expected dialogs: it goes to the license, which is shown first, and the
    // alert follows from the refusal.
    dialogHost->answers = {DialogAnswer::cancelled()};

    runTask(connection().toggleConnection());

    ASSERT_TRUE(waitUntil([this] { return connectionValue().isError(); }, Millis(10000)));
    EXPECT_EQ(shownDialogs(), GetParam().shown);
    EXPECT_EQ(callCount("ChangeQuorvelSettings"), optionsBefore);
    EXPECT_EQ(callCount("Start"), 0);
    // Declining stores nothing for either license, whichever of them was asked.
    EXPECT_FALSE(container->read(Preferences::warpConsentGiven));
    EXPECT_FALSE(container->read(Preferences::psiphonConsentGiven));
    // The repository must not hold the options as applied either, since the core never received
    // them.
    EXPECT_FALSE(container->read(connectionRepositoryProvider)->lastAppliedOption().has_value());
}

// Written in the form describeRequest gives an alert, title and message parted by a bar, to be
// compared with shownDialogs as whole strings.
const QString kWarpAlert =
    QStringLiteral("alert: Warp license required | The selected profile uses the WARP feature; to "
                   "use this feature, the WARP license must be agreed to");
const QString kPsiphonAlert = QStringLiteral("alert: Psiphon license required | The selected profile uses the Psiphon "
                                             "feature; to use this feature, the Psiphon license must be agreed to");

// The last argument names each case after its `name` field, which googletest requires to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Chains, ConsentTest,
                         testing::Values(ConsentCase{"WarpForExtraSecurity",
                                                     ChainStatus::extraSecurity,
                                                     ChainMode::warp,
                                                     ChainMode::psiphon,
                                                     {QStringLiteral("license: ChainMode.warp"), kWarpAlert}},
                                         ConsentCase{"WarpForTheUnblocker",
                                                     ChainStatus::unblocker,
                                                     ChainMode::psiphon,
                                                     ChainMode::warp,
                                                     {QStringLiteral("license: ChainMode.warp"), kWarpAlert}},
                                         ConsentCase{"PsiphonForTheUnblocker",
                                                     ChainStatus::unblocker,
                                                     ChainMode::warp,
                                                     ChainMode::psiphon,
                                                     {QStringLiteral("license: ChainMode.psiphon"), kPsiphonAlert}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode of the level not in use is kept for later and asks for nothing, whatever it is.
TEST_F(ConnectionNotifierTest, OnlyTheModeOfTheChosenLevelAsksForConsent) {
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::extraSecurity));
    runTask(container->notifier(ConfigOptions::extraSecurityMode).update(ChainMode::profile));
    // The profile mode needs a profile to chain through, and the one already stored serves.
    runTask(container->notifier(ConfigOptions::extraSecurityProfileId).update(first.id()));
    // Warp is put on the level not in use. If the notifier looked at both modes, its license would
    // show up in the dialogs checked below.
    runTask(container->notifier(ConfigOptions::unblockerMode).update(ChainMode::warp));

    connectAndWait();

    EXPECT_TRUE(shownDialogs().isEmpty()) << shownDialogs().join(u'|').toStdString();
    EXPECT_FALSE(container->read(Preferences::warpConsentGiven));
}

// A connected core whose options change to a mode the user then declines stops, instead of going on carrying traffic
// under a failed connection; the button asks for a new tap.
TEST_F(ConnectionNotifierTest, AConsentDeclinedWhileConnectedStopsTheCore) {
    connectAndWait();
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::extraSecurity));
    runTask(container->notifier(ConfigOptions::extraSecurityMode).update(ChainMode::warp));
    dialogHost->answers = {DialogAnswer::cancelled()};

    // The consent is asked during the reconnect, before any Restart goes out, which is why the
    // counts below are one Stop and no Restart.
    runTask(connection().reconnect(first));

    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }, Millis(10000)));
    EXPECT_EQ(callCount("Stop"), 1);
    EXPECT_EQ(callCount("Restart"), 0);
    EXPECT_EQ(shownDialogs(), (QStringList{QStringLiteral("license: ChainMode.warp"), kWarpAlert}));
}

// Choosing a level's mode while connected writes two options a moment apart; the core ends with both, and the consent
// asked is the one of the mode chosen, not of the mode the level had before.
TEST_F(ConnectionNotifierTest, ChoosingAChainModeWhileConnectedRunsTheCoreWithThatModeAskingNoOtherConsent) {
    runTask(container->notifier(ConfigOptions::extraSecurityProfileId).update(first.id()));
    // Kept in a variable so that the subscription lasts through the test, with the option notifier
    // alive while the options change.
    const auto reapplying = container->listen(configOptionNotifierProvider, [](const auto*, const auto&) {});
    connectAndWait();
    // A precondition that gives the test its meaning: if the level were applied while the old mode
    // still stood, the warp license would be asked and the dialog check at the end would fail.
    ASSERT_EQ(container->read(ConfigOptions::extraSecurityMode), ChainMode::warp) << "the level's mode before";

    runTask(ChainModeActions::choose(*container, ChainType::extraSecurity, ChainMode::profile));

    // Fetches the record anew at each poll, because the core may be given one that holds only the
    // first of the two changes before the final one.
    const auto coreOptions = [this] { return nlohmann::json::parse(received().last_options_json()); };
    ASSERT_TRUE(waitUntil(
        [&] {
            // Both values are read from the same record, so level and mode must have reached the
            // core together, with the connection up again.
            const nlohmann::json options = coreOptions();
            return options["chain-status"] == "extra_security" && options["extra-security"]["mode"] == "profile" &&
                   isData<Connected>();
        },
        Millis(10000)))
        << received().last_options_json();
    EXPECT_TRUE(shownDialogs().isEmpty()) << shownDialogs().join(u'|').toStdString();
    EXPECT_FALSE(container->read(Preferences::warpConsentGiven));
}

TEST_F(ConnectionNotifierTest, AnAgreedConsentIsStoredAndNotAskedAgain) {
    // The mode of this level is left at its initial value, which is warp, as the test above
    // asserts.
    runTask(container->notifier(ConfigOptions::chainStatus).update(ChainStatus::extraSecurity));
    runTask(container->notifier(ConfigOptions::unblockerMode).update(ChainMode::profile));
    // A single answer for two connects: the second must find the consent stored and show no
    // license.
    dialogHost->answers = {DialogAnswer::accepted()};

    connectAndWait();
    runTask(connection().toggleConnection());
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    connectAndWait();

    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("license: ChainMode.warp")});
    EXPECT_TRUE(container->read(Preferences::warpConsentGiven));
}

TEST_F(ConnectionNotifierTest, AnOptionRecordTheCoreRefusesFailsTheConnect) {
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    // The options go to the core before Start, so refusing them has to end the connect with no
    // Start sent.
    script("ChangeQuorvelSettings", [](qstandin::Outcome& outcome) {
        outcome.mutable_core_info()->set_messagetype(qcore::ERROR_BUILDING_CONFIG);
        outcome.mutable_core_info()->set_message("bad dns");
    });

    runTask(connection().toggleConnection());

    ASSERT_TRUE(waitUntil([this] { return connectionValue().isError(); }, Millis(10000)));
    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("alert: Unexpected failure | bad dns")});
}

TEST_F(ConnectionNotifierTest, SwitchingTheActiveProfileWhileConnectedRestartsTheCoreWithIt) {
    const ProfileEntity second = addProfile(kSecond);
    // The provider follows the store with a delay. Waiting until it holds the second profile makes
    // the core start on that one, so that activating the first is seen as a change.
    ASSERT_TRUE(waitUntil([this, &second] {
        const auto active = container->read(activeProfileProvider);
        return active.isData() && *active.valueOrNull() && (*active.valueOrNull())->id() == second.id();
    }));
    connectAndWait();

    ASSERT_TRUE(runTask(repository->setAsActive(first.id())));

    // Nothing here calls reconnect: the Restart comes from the notifier's own reaction to the new
    // active profile.
    ASSERT_TRUE(waitUntil([this] { return callCount("Restart") == 1; }, Millis(10000)));
    const qcore::StartRequest restart = received().last_restart();
    EXPECT_EQ(QString::fromStdString(restart.configpath()), configPath(first.id()));
    EXPECT_EQ(QString::fromStdString(restart.configname()), first.name());
    EXPECT_TRUE(restart.delaystart());
    EXPECT_TRUE(linesOf(QStringLiteral("ConnectionNotifier"))
                    .contains(QStringLiteral("I ConnectionNotifier: active profile changed, reconnecting")));
}

TEST_F(ConnectionNotifierTest, SwitchingTheActiveProfileWhileDisconnectedSendsNothing) {
    const ProfileEntity second = addProfile(kSecond);
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    ASSERT_TRUE(runTask(repository->setAsActive(first.id())));
    // Waits until the change has reached the provider; counting earlier would pass simply because
    // nothing had been noticed yet.
    ASSERT_TRUE(waitUntil([this] {
        const auto active = container->read(activeProfileProvider);
        return active.isData() && *active.valueOrNull() && (*active.valueOrNull())->id() == first.id();
    }));
    // Gives queued reactions to the change a turn to run, so that a call they made would be in the
    // counts below.
    QCoreApplication::processEvents();

    EXPECT_EQ(callCount("Restart"), 0);
    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_EQ(callCount("Stop"), 0);
}

// After a failed restart the core still runs on the old profile: quitting, switching the profile or deleting it must
// not leave it behind.
TEST_F(ConnectionNotifierTest, AbortAfterAFailedReconnectStopsTheCoreStillRunning) {
    failAReconnect();

    // The value is error here, yet the service counts as running, because the error still carries
    // the connected status.
    EXPECT_TRUE(container->read(serviceRunningProvider));
    EXPECT_EQ(shownDialogs(), QStringList{QStringLiteral("alert: Unexpected failure | no file")});

    runTask(connection().abortConnection());

    EXPECT_EQ(callCount("Stop"), 1);
    EXPECT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    EXPECT_FALSE(container->read(serviceRunningProvider));
}

TEST_F(ConnectionNotifierTest, SwitchingTheProfileAfterAFailedReconnectStopsTheCoreStillRunning) {
    failAReconnect();

    ASSERT_TRUE(runTask(repository->setAsActive(first.id())));

    // After a failed reconnect a profile switch stops the core instead of restarting it.
    EXPECT_TRUE(waitUntil([this] { return callCount("Stop") == 1; }));
    // The one Restart is the refused one from failAReconnect; the switch must not add a second.
    EXPECT_EQ(callCount("Restart"), 1);
    EXPECT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
}

TEST_F(ConnectionNotifierTest, AbortWhileDisconnectedDoesNothing) {
    // Without this wait the abort could meet a value that is not yet settled, and the test would
    // not cover the disconnected case.
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    runTask(connection().abortConnection());

    EXPECT_EQ(callCount("Stop"), 0);
}

TEST_F(ConnectionNotifierTest, ConnectWithoutAnActiveProfileOnlyLogs) {
    ASSERT_TRUE(runTask(repository->deleteById(first.id(), true)));
    // Waits for data that holds no profile, which differs from a provider still loading: only then
    // does the toggle meet a known absence.
    ASSERT_TRUE(waitUntil([this] {
        const auto active = container->read(activeProfileProvider);
        return active.isData() && !*active.valueOrNull();
    }));
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    runTask(connection().toggleConnection());

    EXPECT_TRUE(waitUntil([this] {
        return linesOf(QStringLiteral("ConnectionNotifier"))
            .contains(QStringLiteral("I ConnectionNotifier: no active profile, not connecting"));
    }));
    // The missing profile is only logged: the value does not turn into an error.
    EXPECT_TRUE(isData<Disconnected>());
    EXPECT_EQ(callCount("Start"), 0);
}

// The strings must not be null: `message` is copied into the status and the test reads the first
// character of `shown`. An empty `shown` stands for no alert.
struct CoreStopCase {
    const char* name;
    qcore::MessageType alert;
    const char* message;
    // The alert shown, none for a stop without a failure.
    const char* shown;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const CoreStopCase& value, std::ostream* out) {
    *out << value.name;
}

class CoreStopWhileConnectedTest : public ConnectionNotifierTest, public testing::WithParamInterface<CoreStopCase> {};

// The engine dies under a running core, which reports itself stopped: the user is told at once, not only on the next
// connect.
TEST_P(CoreStopWhileConnectedTest, AFailedStopIsShownAndTheButtonOffersToConnectAgain) {
    // Also waits for the restarted listener's first answer, which could otherwise replace the
    // status pushed below.
    connectAndWait();
    qcore::CoreInfoResponse stopped;
    stopped.set_corestate(qcore::STOPPED);
    stopped.set_messagetype(GetParam().alert);
    stopped.set_message(GetParam().message);
    qcommon::Empty empty;

    ASSERT_TRUE(core->control()->PushStatus(limitedContext().get(), stopped, &empty).ok());

    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    // An empty `shown` begins with the terminating zero, so the expected list is empty; otherwise
    // it holds that one alert.
    const QStringList expected = *GetParam().shown ? QStringList{QString::fromUtf8(GetParam().shown)} : QStringList{};
    // The alert may come after the value has changed, so it is awaited where one is expected. A
    // plain stop has nothing to wait for.
    if (!expected.isEmpty()) {
        EXPECT_TRUE(waitUntil([this] { return !dialogHost->dialogs.empty(); }));
    }
    EXPECT_EQ(shownDialogs(), expected);
    EXPECT_FALSE(container->read(serviceRunningProvider));
}

// EngineKilled uses the same message type as the denied start above, but its text does not speak
// of a permission, and the expected title is the general one. PlainStop carries neither failure
// nor text and must stay silent.
INSTANTIATE_TEST_SUITE_P(Stops, CoreStopWhileConnectedTest,
                         testing::Values(CoreStopCase{"EngineKilled", qcore::START_SERVICE,
                                                      "engine was ended by signal 9",
                                                      "alert: Unexpected failure | engine was ended by signal 9"},
                                         CoreStopCase{"PlainStop", qcore::EMPTY, "", ""}));

} // namespace
} // namespace zelno::test
