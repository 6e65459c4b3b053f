/*
 * Drives the app's connection over a real v2ray process and judges each option by what happens to
 * traffic: which address the mixed port listens on, which logins get through, and whether a
 * request reached a loopback web server by way of a second v2ray, the hop. The shared fixture
 * starts the hop, adds a profile for it and picks a free mixed port; a test then sets its options,
 * connects, fetches and counts what the target served. Options are written before connecting
 * unless the change itself is under test. Two parameterised suites cover settings changed while
 * connected and chains refused before the core is called.
 */
#include "connection_fixture.h"
#include "core/model/error_text.h"
#include "core/preferences/preferences.h"
#include "features/chain/notifier/chain_mode_actions.h"
#include "features/profile/data/active_profile.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/route_rules/data/rules_notifier.h"
#include "features/settings/data/config_options.h"
#include "features/settings/notifier/config_option_notifier.h"
#include "hop_server.h"
#include "loopback.h"
#include "qstring_printer.h"
#include "v2ray_engine.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <utility>

namespace zelno::test {
namespace {

// The colon and the at sign are deliberate. Basic authentication joins user and password with a
// colon and splits at the first one, so "quorvel:lan:Pa55@word" must still yield the password
// "lan:Pa55@word".
const QString kSharingPassword = QStringLiteral("lan:Pa55@word");

// The address a TCP socket listens on at this port, as "127.0.0.1" or "0.0.0.0"; empty when none listens.
std::string listeningAddress(std::uint16_t port) {
    // The kernel lists only IPv4 sockets here, so a listener bound to an IPv6 address alone counts
    // as none. The first line holds column titles and is dropped before the rows are parsed.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto colon = local.find(':');
        // State 0A is LISTEN; connected or closing sockets on the same port are passed over. The
        // port is in hexadecimal, so a row ending in ":1F90" matches port 8080.
        if (state != "0A" || std::stoul(local.substr(colon + 1), nullptr, 16) != port)
            continue;
        in_addr address{.s_addr = static_cast<in_addr_t>(std::stoul(local.substr(0, colon), nullptr, 16))};
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof(text));
        return text;
    }
    return {};
}

// A "Proxy-Authorization" header line for this user and password.
std::string proxyAuthorization(const std::string& user, const std::string& password) {
    // User "a" with password "b" gives "Proxy-Authorization: Basic YTpi". The line carries its own
    // CRLF because callers pass it on as a finished header block, in which an empty string means
    // no header.
    return "Proxy-Authorization: Basic " + QByteArray::fromStdString(user + ":" + password).toBase64().toStdString() +
           "\r\n";
}

// The app over the core that runs Debian's v2ray, connected to a profile whose one server is a v2ray on 127.0.0.1.
class RealEngineOptionsTest : public ConnectionFixture {
protected:
    // The engine kind is set before the base SetUp runs, so that what the base prepares is already
    // for v2ray. A skip or a failed assertion leaves SetUp early, and GoogleTest then does not run
    // the test body, so the tests may use hop without checking it.
    void SetUp() override {
        engineKind = corelib::EngineKind::V2ray;
        ConnectionFixture::SetUp();
        if (!std::filesystem::exists(std::string(corelib::V2rayEngine::kProgram)))
            GTEST_SKIP() << "v2ray is not installed";
        ASSERT_TRUE(folder.isValid());
        hop.emplace(folder, "hop");
        ASSERT_TRUE(hop->listening());
        profile = addProfile(QString::fromStdString(hop->profile("hop").dump()));
        // Never the usual mixed port: the user's own app may hold it, and tests run side by side.
        setMixedPort(corelib::CoreServer::freeLoopbackPort());
    }

    // Keeps the member and the stored option equal, because the tests fetch through the member
    // while the app reads the option. It does not reconnect by itself; a test that moves the port
    // while connected asks for that separately.
    void setMixedPort(std::uint16_t port) {
        mixedPort = port;
        runTask(container->notifier(ConfigOptions::mixedPort).update(port));
    }

    // Declared before hop, so it is destroyed after it: the hop is given this folder and must be
    // gone before the folder is deleted.
    QTemporaryDir folder;
    // Optional because the hop can only be started once SetUp has found v2ray installed and the
    // folder valid.
    std::optional<HopServer> hop;
    // A blank local profile until SetUp stores the one for the hop. Tests may replace it with the
    // profile they connect to.
    ProfileEntity profile = LocalProfileEntity{};
    std::uint16_t mixedPort = 0;
};

TEST_F(RealEngineOptionsTest, AChangedMixedPortMovesTheProxyThereOnReconnect) {
    LoopbackHttpServer target("moved");
    connectAndWait();
    // A copy, since setMixedPort overwrites the member and the old port is needed later to show
    // that it was closed.
    const std::uint16_t before = mixedPort;
    ASSERT_EQ(fetchThroughSocks5(before, target.port()), "moved");
    EXPECT_EQ(listeningAddress(before), "127.0.0.1");

    setMixedPort(corelib::CoreServer::freeLoopbackPort());
    runTask(connection().reconnect(profile), Millis(30000));

    ASSERT_TRUE(waitUntil([this] { return isData<Connected>(); }, Millis(10000)));
    // Listening on the new port is not enough: the old one must refuse connections, or two proxies
    // would be left open after the change.
    EXPECT_FALSE(connectLoopback(before).valid());
    EXPECT_EQ(fetchThroughSocks5(mixedPort, target.port()), "moved");
    EXPECT_EQ(listeningAddress(mixedPort), "127.0.0.1");
    // One request through the old port and one through the new make two.
    EXPECT_EQ(target.served(), 2);
    // The target is on this same machine and could be reached directly, so a correct answer does
    // not prove the route. The hop's own record does.
    EXPECT_TRUE(hop->sentTo(target.port()));
}

TEST_F(RealEngineOptionsTest, LanSharingAsksEveryClientOfTheMixedPortForTheSharingLogin) {
    // Both options are in place before the connection starts, so the engine comes up with sharing
    // on and the password set, and no moment without a password is tested.
    runTask(container->notifier(ConfigOptions::allowConnectionFromLan).update(true));
    runTask(container->notifier(ConfigOptions::lanSharingPassword).update(kSharingPassword));
    LoopbackHttpServer target("shared");
    connectAndWait();
    EXPECT_EQ(listeningAddress(mixedPort), "0.0.0.0");

    const std::string password = kSharingPassword.toStdString();
    // Each refused login is wrong in one respect only: the password differs in the case of its
    // last letter, the user name lacks its last letter. A proxy that compared loosely or checked
    // only one half would let one of them through.
    const struct {
        const char* name;
        std::optional<SocksLogin> login;
        bool carried;
    } socksCases[] = {
        {"no login", std::nullopt, false},
        {"wrong password", SocksLogin{"quorvel", "lan:Pa55@worD"}, false},
        {"another user", SocksLogin{"quorve", password}, false},
        {"the sharing login", SocksLogin{"quorvel", password}, true},
    };
    for (const auto& c : socksCases) {
        const auto body = fetchThroughSocks5(mixedPort, target.port(), c.login);
        // A refused client gets no body at all, so the expected value is an empty optional and not
        // an empty string.
        EXPECT_EQ(body, c.carried ? std::optional<std::string>("shared") : std::nullopt) << c.name;
    }
    // SOCKS4 has no password at all.
    EXPECT_EQ(fetchThroughSocks4(mixedPort, target.port()), std::nullopt);

    // The same port also speaks HTTP, and the login has to be asked for there too. Checking SOCKS
    // alone would miss an HTTP side left open.
    const struct {
        const char* name;
        std::string headers;
        bool carried;
    } httpCases[] = {
        {"no login", "", false},
        {"wrong password", proxyAuthorization("quorvel", "lan:Pa55@worD"), false},
        {"the sharing login", proxyAuthorization("quorvel", password), true},
    };
    for (const auto& c : httpCases) {
        const auto body = fetchThroughHttpProxy(mixedPort, target.url(), c.headers);
        EXPECT_EQ(body, c.carried ? std::optional<std::string>("shared") : std::nullopt) << c.name;
    }
    // Only the two right logins, one over SOCKS5 and one over HTTP, may reach the target. This
    // count also catches a refused request that was forwarded although its client got no answer.
    EXPECT_EQ(target.served(), 2);
}

// Connecting with a profile none of whose servers the engine can serve, or switching to one while connected, fails
// with a sentence naming what the engine cannot serve.
TEST_F(RealEngineOptionsTest, AProfileTheEngineCanServeNoneOfFailsToConnectSayingWhy) {
    const QString told = QStringLiteral(
        "alert: None of the profile's servers can be used | The engine cannot serve any server of the active profile "
        "(protocol hysteria2, protocol tuic). Choose another profile, then connect again.");
    // A connect reads the active profile from its provider, which hears of a switch only after the repository.
    const auto makeActive = [this](const ProfileEntity& chosen) {
        // Storing the choice and seeing it in the provider are two steps. Toggling between them
        // would connect with the previously active profile.
        ASSERT_TRUE(runTask(repository->setAsActive(chosen.id())));
        ASSERT_TRUE(waitUntil([this, &chosen] {
            // The provider can have data and still hold no active profile, so the inner value is
            // tested before its id is read.
            const auto active = container->read(activeProfileProvider);
            return active.isData() && *active.valueOrNull() && (*active.valueOrNull())->id() == chosen.id();
        }));
    };
    // One link per line gives a profile with two servers, one for each protocol named in the
    // alert. Nothing needs to listen on ports 1 and 2, as the failure comes from the protocols.
    const ProfileEntity unusable = addProfile(QStringLiteral("hy2://auth@127.0.0.1:1#H2\ntuic://u:p@127.0.0.1:2#T\n"));
    makeActive(unusable);
    // A toggle means connect only from the disconnected state, so that state is awaited first.
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    runTask(connection().toggleConnection());
    ASSERT_TRUE(waitUntil([this] { return connectionValue().isError(); }, Millis(10000)));
    // Compares the whole list, so a second dialog for the same failure would fail the test as
    // well.
    EXPECT_EQ(shownDialogs(), QStringList{told});

    // Switched to while connected: the restart fails with the same sentence.
    makeActive(profile);
    runTask(connection().toggleConnection());
    ASSERT_TRUE(waitUntil([this] { return isData<Connected>(); }, Millis(10000)));
    // No toggle follows: making another profile active while connected has to cause the restart by
    // itself.
    makeActive(unusable);
    // The dialogs add up over the test. The first is from the failed connect, so the second must
    // come from the switch, and the successful connect in between may show none.
    ASSERT_TRUE(waitUntil([this] { return shownDialogs().size() == 2; }, Millis(10000)));
    EXPECT_EQ(shownDialogs().last(), told);
}

// The name becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores. The task returned by apply takes both arguments by reference, so they
// have to outlive it.
struct SettingChange {
    const char* name;
    // Changes a setting the way its page does; `chain` is a profile the chain may go through.
    std::function<QCoro::Task<>(ProviderContainer& container, const ProfileEntity& chain)> apply;
};

class ChosenServerTest : public RealEngineOptionsTest, public testing::WithParamInterface<SettingChange> {};

// A setting changed while connected restarts the engine for the new options, through the server the user chose and
// not the profile's first one, which is down here.
TEST_P(ChosenServerTest, StaysTheOneTheTrafficTakesAfterASettingChanges) {
    // Keeps the hop's profile from SetUp for the chain, before the member is replaced with the
    // profile under test.
    const ProfileEntity chain = profile;
    nlohmann::ordered_json main = hop->profile("chosen");
    // A copy of the server entry, so giving it another tag and port leaves the original as it was.
    // Put in front, it makes the order "down", then "chosen". Nothing listens on its port, so
    // falling back to the first server makes the later fetch fail.
    nlohmann::ordered_json down = main["outbounds"][0];
    down["tag"] = "down";
    down["server_port"] = corelib::CoreServer::freeLoopbackPort();
    main["outbounds"].insert(main["outbounds"].begin(), down);
    profile = addProfile(QString::fromStdString(main.dump()));
    // The chain's profile is chosen before connecting, so the ChainTurnedOn case has only the mode
    // left to change while connected.
    runTask(container->notifier(ConfigOptions::extraSecurityProfileId).update(chain.id()));
    // The callbacks do nothing. The two results are held to the end of the test so that both
    // notifiers stay listened to while the setting changes and the engine restarts.
    const auto reapplying = container->listen(configOptionNotifierProvider, [](const auto*, const auto&) {});
    const auto proxies = container->listen(proxiesOverviewNotifierProvider, [](const auto*, const auto&) {});
    LoopbackHttpServer target("chosen");
    connectAndWait();
    // The server can only be changed once the running engine has reported a group, which comes
    // some time after the connected status.
    ASSERT_TRUE(waitUntil([this] {
        const auto group = container->read(proxiesOverviewNotifierProvider);
        return group.isData() && group.valueOrNull()->hasGroup();
    }));
    runTask(container->notifier(proxiesOverviewNotifierProvider)
                .changeProxy(QStringLiteral("select"), QStringLiteral("chosen")));
    ASSERT_EQ(fetchThroughSocks5(mixedPort, target.port()), "chosen");
    // Counts log lines, not states. The text searched for includes "status: " directly before
    // CONNECTED, so a DISCONNECTED line does not match.
    const auto connections = [this] {
        return linesOf(QStringLiteral("ConnectionNotifier"))
            .filter(QStringLiteral("connection status: CONNECTED"))
            .size();
    };
    const auto connected = connections();

    runTask(GetParam().apply(*container, chain));

    // The old connection still reads as connected right after the change, so that state alone
    // proves nothing. A count above the one taken before the change shows that a new connection
    // came up.
    ASSERT_TRUE(waitUntil([&] { return connections() > connected && isData<Connected>(); }, Millis(20000)));
    EXPECT_GE(callCount("Restart"), 1);
    std::string active;
    // An empty tag means the restarted engine has not named its server yet, so it is waited out.
    // The last value read stays in active for the comparison below.
    ASSERT_TRUE(waitUntil([&] {
        const auto proxy = container->read(activeProxyNotifierProvider);
        active = proxy.isData() ? proxy.valueOrNull()->tag() : std::string();
        return !active.empty();
    }));
    EXPECT_EQ(active, "chosen");
    EXPECT_EQ(fetchThroughSocks5(mixedPort, target.port()), "chosen");
    EXPECT_EQ(target.served(), 2);
    EXPECT_TRUE(shownDialogs().isEmpty()) << shownDialogs().join(u'\n').toStdString();
}

// Each case makes a different kind of change: a plain option, a stored routing rule and the
// chain's mode. The blocked suffix does not match the loopback target, so the fetch after that
// change must still succeed.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChosenServerTest,
    testing::Values(SettingChange{"ConnectionTestUrl",
                                  [](ProviderContainer& container, const ProfileEntity&) -> QCoro::Task<> {
                                      co_await container.notifier(ConfigOptions::connectionTestUrl)
                                          .update(QStringLiteral("http://127.0.0.1:9/generate_204"));
                                  }},
                    SettingChange{"RoutingRule",
                                  [](ProviderContainer& container, const ProfileEntity&) -> QCoro::Task<> {
                                      config::Rule rule;
                                      rule.set_name("blocked");
                                      rule.add_domain_suffix("blocked.invalid");
                                      rule.set_outbound(config::block);
                                      co_await container.notifier(rulesNotifierProvider).addRule(std::move(rule));
                                  }},
                    SettingChange{"ChainTurnedOn",
                                  [](ProviderContainer& container, const ProfileEntity&) -> QCoro::Task<> {
                                      co_await ChainModeActions::choose(container, ChainType::extraSecurity,
                                                                        ChainMode::profile);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The status says which part of the chain is in use, and the mode of that part names the
// unreachable service. The other mode stays at profile, so only one cause can produce the alert.
struct UnservedChainCase {
    const char* name;
    ChainStatus status;
    ChainMode extraSecurityMode;
    ChainMode unblockerMode;
    QString alert;
};

class UnservedChainTest : public RealEngineOptionsTest, public testing::WithParamInterface<UnservedChainCase> {};

// A chain through a service the engine cannot reach is refused in plain words before its terms are put to the user,
// and nothing reaches the core.
TEST_P(UnservedChainTest, IsRefusedWithWhatToChooseBeforeAnyConsent) {
    runTask(container->notifier(ConfigOptions::chainStatus).update(GetParam().status));
    runTask(container->notifier(ConfigOptions::extraSecurityMode).update(GetParam().extraSecurityMode));
    runTask(container->notifier(ConfigOptions::unblockerMode).update(GetParam().unblockerMode));
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    // Writing the options above may already have called the core, so the later check compares with
    // this count and not with zero. Start has no such earlier calls and is compared with zero.
    const int optionsBefore = callCount("ChangeQuorvelSettings");

    runTask(connection().toggleConnection());

    ASSERT_TRUE(waitUntil([this] { return connectionValue().isError(); }, Millis(10000)));
    EXPECT_EQ(shownDialogs(), QStringList{GetParam().alert}) << shownDialogs().join(u'\n').toStdString();
    // Internal error names and option keys must not show up in what the user reads. The loop tells
    // which one leaked.
    for (const QString& shown : shownDialogs()) {
        for (const char* name : {"startFailed", "START_SERVICE", "ERROR_BUILDING_CONFIG", "extra_security"})
            EXPECT_FALSE(shown.contains(QLatin1String(name))) << name;
    }
    // Both flags are checked in both cases: the refusal must come before the consent question, so
    // neither may have been set along the way.
    EXPECT_FALSE(container->read(Preferences::warpConsentGiven));
    EXPECT_FALSE(container->read(Preferences::psiphonConsentGiven));
    EXPECT_EQ(callCount("ChangeQuorvelSettings"), optionsBefore);
    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_TRUE(listeningAddress(mixedPort).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, UnservedChainTest,
    testing::Values(
        UnservedChainCase{"Warp", ChainStatus::extraSecurity, ChainMode::warp, ChainMode::profile,
                          QStringLiteral("alert: WARP is not available | The engine cannot reach WARP, so the chain "
                                         "cannot go through it. In the chain's mode menu choose \"Profile\" or "
                                         "\"Disable\", then connect again.")},
        UnservedChainCase{"Psiphon", ChainStatus::unblocker, ChainMode::profile, ChainMode::psiphon,
                          QStringLiteral("alert: Psiphon is not available | The engine cannot reach Psiphon, so the "
                                         "chain cannot go through it. In the chain's mode menu choose \"Profile\" or "
                                         "\"Disable\", then connect again.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno::test
