#include "connection_fixture.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "features/profile/notifier/update_profile_notifier.h"
#include "features/settings/data/config_options.h"
#include "test_http_server.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;

const QString kFirst = QStringLiteral("vless://a@first.example:1#First");
const QString kSecond = QStringLiteral("vless://a@second.example:1#Second");
const QByteArray kLinks = "vless://id@one.example:443#One\nvless://id@two.example:443#Two\n";

// The profile actions and the list over the real store, the core server and an HTTP server on 127.0.0.1.
class ProfileActionsTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        server.answer({Answer{200, {{"profile-title", "Sub"}}, kLinks}});
        list = container->listen(profilesNotifierProvider, [](const auto*, const auto&) {});
    }

    void TearDown() override {
        list.close();
        ConnectionFixture::TearDown();
    }

    std::vector<ProfileEntity> stored() { return runTask(firstOf(repository->watchAll())).value(); }

    ProfilesNotifier& profiles() { return container->notifier(profilesNotifierProvider); }

    // Waits until the active profile provider has delivered the profile `id` (or none).
    void waitForActive(const std::optional<QString>& id) {
        ASSERT_TRUE(waitUntil([this, &id] {
            const auto active = container->read(activeProfileProvider);
            if (!active.isData())
                return false;
            const std::optional<ProfileEntity>& profile = *active.valueOrNull();
            return profile ? id == profile->id() : !id;
        }));
    }

    TestHttpServer server;
    ProviderSubscription<AsyncValue<std::vector<ProfileEntity>>> list;
};

TEST_F(ProfileActionsTest, DeletingTheActiveProfileWhileConnectedDisconnectsFirstAndLosesNothingElse) {
    const ProfileEntity first = addProfile(kFirst);
    const ProfileEntity second = addProfile(kSecond);
    waitForActive(second.id());
    connectAndWait();

    ASSERT_TRUE(runTask(profiles().deleteProfile(second)));

    EXPECT_EQ(callCount("Stop"), 1);
    EXPECT_EQ(callCount("Restart"), 0) << "the core never ran on the profile being deleted";
    EXPECT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    const std::vector<ProfileEntity> left = stored();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id(), first.id());
    EXPECT_TRUE(left.front().active());
    EXPECT_TRUE(QFile::exists(configPath(first.id())));
    EXPECT_FALSE(QFile::exists(configPath(second.id())));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Profile deleted successfully")});
}

TEST_F(ProfileActionsTest, DeletingAnotherProfileLeavesTheConnectionAlone) {
    const QString first = addProfile(kFirst).id();
    addProfile(kSecond);
    connectAndWait();
    const std::vector<ProfileEntity> listed = stored();
    const auto inactive = std::find_if(listed.begin(), listed.end(), [&](const auto& p) { return p.id() == first; });
    ASSERT_NE(inactive, listed.end());
    ASSERT_FALSE(inactive->active());

    ASSERT_TRUE(runTask(profiles().deleteProfile(*inactive)));

    EXPECT_EQ(callCount("Stop"), 0);
    EXPECT_EQ(callCount("Restart"), 0);
    EXPECT_TRUE(isData<Connected>());
}

struct RepointCase {
    const char* name;
    // Which chain settings name the deleted profile; the others name the profile that stays.
    bool extraSecurityNamesIt;
    bool unblockerNamesIt;
};

class RepointTest : public ProfileActionsTest, public testing::WithParamInterface<RepointCase> {};

TEST_P(RepointTest, ChainSettingsThatNamedTheDeletedProfileNameTheNewActiveOne) {
    const ProfileEntity first = addProfile(kFirst);
    const ProfileEntity second = addProfile(kSecond);
    waitForActive(second.id());
    const auto naming = [&](bool namesIt) { return std::optional(namesIt ? second.id() : QStringLiteral("other")); };
    runTask(container->notifier(ConfigOptions::extraSecurityProfileId).update(naming(GetParam().extraSecurityNamesIt)));
    runTask(container->notifier(ConfigOptions::unblockerProfileId).update(naming(GetParam().unblockerNamesIt)));

    ASSERT_TRUE(runTask(profiles().deleteProfile(second)));

    const auto expected = [&](bool namesIt) { return std::optional(namesIt ? first.id() : QStringLiteral("other")); };
    EXPECT_EQ(container->read(ConfigOptions::extraSecurityProfileId), expected(GetParam().extraSecurityNamesIt));
    EXPECT_EQ(container->read(ConfigOptions::unblockerProfileId), expected(GetParam().unblockerNamesIt));
}

INSTANTIATE_TEST_SUITE_P(Chains, RepointTest,
                         testing::Values(RepointCase{"ExtraSecurity", true, false},
                                         RepointCase{"Unblocker", false, true}, RepointCase{"Both", true, true},
                                         RepointCase{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileActionsTest, DeletingTheLastProfileLeavesTheChainSettingsNamingNone) {
    const ProfileEntity only = addProfile(kFirst);
    runTask(container->notifier(ConfigOptions::extraSecurityProfileId).update(std::optional(only.id())));

    ASSERT_TRUE(runTask(profiles().deleteProfile(only)));

    EXPECT_EQ(container->read(ConfigOptions::extraSecurityProfileId), std::nullopt);
}

TEST_F(ProfileActionsTest, SelectingAProfileMakesItActive) {
    const ProfileEntity first = addProfile(kFirst);
    addProfile(kSecond);

    ASSERT_TRUE(runTask(profiles().selectActiveProfile(first.id())));

    waitForActive(first.id());
}

TEST_F(ProfileActionsTest, TheListFollowsTheOrderAndTheOrderReturnsToItsDefault) {
    addProfile(QStringLiteral("vless://a@b.example:1#B"));
    addProfile(QStringLiteral("vless://a@a.example:1#A"));
    addProfile(QStringLiteral("vless://a@c.example:1#C"));
    auto& sort = container->notifier(profilesSortNotifierProvider);
    sort.changeSort(ProfilesSort::name);
    sort.toggleMode();
    const auto names = [this] {
        QStringList shown;
        const auto value = container->read(profilesNotifierProvider);
        if (value.isData()) {
            for (const ProfileEntity& profile : *value.valueOrNull())
                shown << profile.name();
        }
        return shown;
    };

    EXPECT_TRUE(waitUntil([&] { return names() == QStringList{"C", "A", "B"}; })) << names().join(u',').toStdString();
    EXPECT_EQ(container->read(profilesSortNotifierProvider),
              (ProfilesSortOrder{ProfilesSort::name, SortMode::ascending}));

    list.close();
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(container->read(profilesSortNotifierProvider), ProfilesSortOrder{});
}

TEST_F(ProfileActionsTest, APastedLinkWithANameGivesTheProfileThatName) {
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});
    auto& add = container->notifier(addProfileNotifierProvider);

    runTask(add.addClipboard(QStringLiteral("http://user:secret@127.0.0.1:%1/sub?name=My%20Name").arg(server.port())),
            30s);
    runTask(add.addClipboard(server.url(QStringLiteral("/other"))), 30s);

    QStringList names;
    for (const ProfileEntity& profile : stored())
        names << profile.name();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("My Name"), QStringLiteral("Sub")}));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Profile saved successfully")});
    EXPECT_FALSE(logs->everything().contains(QStringLiteral("secret"))) << "the link's credentials reach no log line";
}

TEST_F(ProfileActionsTest, AddingALinkThatAStoredLinkContainsDownloadsOnlyTheStoredLink) {
    QMap<QByteArray, int> requests;
    server.answerWith([&requests](const TestHttpServer::Request& request) {
        ++requests[request.target];
        return Answer{200, {{"profile-title", request.target}}, kLinks};
    });
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});
    auto& add = container->notifier(addProfileNotifierProvider);

    runTask(add.addClipboard(server.url(QStringLiteral("/sub?token=abc"))), 30s);
    runTask(add.addClipboard(server.url(QStringLiteral("/sub"))), 30s);

    EXPECT_EQ(requests, (QMap<QByteArray, int>{{"/sub?token=abc", 2}}));
    const std::vector<ProfileEntity> profiles = stored();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles.front().name(), QStringLiteral("/sub?token=abc"));
}

TEST_F(ProfileActionsTest, AnAddWhileOneRunsIsDropped) {
    server.answer({Answer{200, {}, {}, Answer::Kind::silent}});
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});
    auto& add = container->notifier(addProfileNotifierProvider);

    auto running = add.addClipboard(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(waitUntil([this] { return server.requests().size() == 1; }));
    runTask(add.addClipboard(server.url(QStringLiteral("/second"))));

    EXPECT_TRUE(container->read(addProfileNotifierProvider).isLoading());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ProfileActionsTest, CancellingAnAddEndsItWithoutAnAlert) {
    server.answer({Answer{200, {}, {}, Answer::Kind::silent}});
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});

    auto running = container->notifier(addProfileNotifierProvider).addClipboard(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(waitUntil([this] { return server.requests().size() == 1; }));
    container->invalidate(addProfileNotifierProvider);
    runTask(std::move(running));

    EXPECT_TRUE(dialogHost->dialogs.empty());
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(container->read(addProfileNotifierProvider).isData());
}

TEST_F(ProfileActionsTest, AFailedAddShowsTheAlertWithTheCoresMessage) {
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});

    runTask(container->notifier(addProfileNotifierProvider).addClipboard(QStringLiteral("not a profile")), 30s);

    ASSERT_EQ(dialogHost->dialogs.size(), 1u);
    EXPECT_EQ(describeRequest(dialogHost->dialogs.front()),
              QStringLiteral("alert: Failed to add profile | No server found: the content holds neither a share link "
                             "nor a configuration with a proxy outbound"));
    EXPECT_TRUE(container->read(addProfileNotifierProvider).isError());
}

// Stored and made active as the add asks, but not announced as a success: the profile will not connect.
TEST_F(ProfileActionsTest, AddingAProfileTheEngineCanServeNoneOfSaysWhyInsteadOfTheSuccess) {
    const QByteArray links = "hy2://auth@h2.example:4433#H2\nhysteria2://auth@h3.example:4433#H3\n";
    server.answer({Answer{200, {}, links}});
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});
    const QString told = QStringLiteral(
        "alert: None of the profile's servers can be used | The profile was added, but the engine cannot serve any of "
        "its servers (protocol hysteria2): connecting with it will fail.");
    const struct {
        const char* name;
        QString pasted;
    } cases[] = {{"Subscription", server.url(QStringLiteral("/sub"))}, {"Content", QString::fromUtf8(links)}};
    for (const auto& c : cases) {
        dialogHost->dialogs.clear();
        runTask(container->notifier(addProfileNotifierProvider).addClipboard(c.pasted), 30s);
        ASSERT_EQ(dialogHost->dialogs.size(), 1u) << c.name;
        EXPECT_EQ(describeRequest(dialogHost->dialogs.front()), told) << c.name;
        EXPECT_TRUE(toastTexts().isEmpty()) << c.name;
    }
    EXPECT_EQ(stored().size(), 2u);
    runTask(container->notifier(addProfileNotifierProvider).addClipboard(QStringLiteral("vless://id@one.example:1#V")),
            30s);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Profile saved successfully")}) << "the next add as usual";
}

// 18,000,000 bytes, beyond 16 MiB but within what the core takes: once "Unexpected error".
TEST_F(ProfileActionsTest, APasteLargerThanAProfileMayBeShowsBothSizesAndStoresNothing) {
    auto keep = container->listen(addProfileNotifierProvider, [](const auto*, const auto&) {});

    runTask(container->notifier(addProfileNotifierProvider).addClipboard(QString(18'000'000, u'#')), 30s);

    ASSERT_EQ(dialogHost->dialogs.size(), 1u);
    EXPECT_EQ(describeRequest(dialogHost->dialogs.front()),
              QStringLiteral("alert: Failed to add profile | The profile is 17.17MiB, larger than the 16MiB a profile "
                             "can hold"));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(callCount("Parse"), 0) << "refused before the core reads it";
}

TEST_F(ProfileActionsTest, UpdatingTheActiveProfileWhileConnectedRestartsTheCoreWithIt) {
    runTask(container->notifier(addProfileNotifierProvider).addClipboard(server.url(QStringLiteral("/sub"))), 30s);
    const ProfileEntity profile = stored().front();
    ASSERT_TRUE(profile.remote());
    waitForActive(profile.id());
    connectAndWait();

    runTask(container->notifier(updateProfileNotifierProvider(profile.id())).updateProfile(*profile.remote()), 30s);

    EXPECT_EQ(callCount("Restart"), 1);
    EXPECT_EQ(QString::fromStdString(received().last_restart().configpath()), configPath(profile.id()));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Profile updated successfully")));
}

TEST_F(ProfileActionsTest, UpdatingWhileDisconnectedDoesNotConnect) {
    runTask(container->notifier(addProfileNotifierProvider).addClipboard(server.url(QStringLiteral("/sub"))), 30s);
    const ProfileEntity profile = stored().front();
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));

    runTask(container->notifier(updateProfileNotifierProvider(profile.id())).updateProfile(*profile.remote()), 30s);

    EXPECT_EQ(callCount("Start"), 0);
    EXPECT_EQ(callCount("Restart"), 0);
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
} // namespace zelno::test
