#include "core/db/db_provider.h"
#include "core/http_client/http_client_provider.h"
#include "core/localization/translations.h"
#include "core/model/error_presenter.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/data/config_options.h"
#include "foreign_core.h"
#include "profile_repository_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QThread>
#include <QUuid>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;

const QByteArray kTwoLinks = "vless://id@one.example:443#One\nvless://id@two.example:443#Two\n";

class ProfileRepositoryTest : public ProfileRepositoryFixture {
protected:
    using Added = std::expected<std::optional<UnusableServers>, ProfileFailure>;

protected:
    // A subscription of two share links at every path, named by its title header.
    void serveSubscription(const QByteArray& title = "Sub") {
        server.answer({Answer{200, {{"profile-title", title}}, kTwoLinks}});
    }

    ProfileEntity only() {
        const auto all = profiles();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? ProfileEntity(LocalProfileEntity{}) : all.front();
    }

    // Adds `link` with a token that is cancelled once the server has had `requests` requests.
    Added addCancelledAt(const QString& link, qsizetype requests) {
        CancelToken token;
        std::optional<Added> result;
        [](std::shared_ptr<ProfileRepository> repo, QString added, CancelToken cancel,
           std::optional<Added>& out) -> QCoro::Task<> {
            out = co_await repo->upsertRemote(added, std::nullopt, cancel);
        }(repository, link, token, result);
        EXPECT_TRUE(waitUntil([this, requests] { return server.requests().size() == requests; }));
        token.cancel();
        EXPECT_TRUE(waitUntil([&result] { return result.has_value(); }));
        return result.value_or(Added{});
    }

    // The Parse calls the core has received.
    std::ptrdiff_t parseCalls() {
        qstandin::Received received;
        grpc::ClientContext context;
        EXPECT_TRUE(core->control()->GetReceived(&context, qcommon::Empty(), &received).ok());
        return std::ranges::count(received.calls(), std::string("Parse"));
    }

    // The core's next Parse call waits `delayMs` before it runs and, once its parse is under way, up to `holdMs` at
    // its first look for a cancel.
    void delayNextParse(std::uint32_t delayMs, std::uint32_t holdMs = 0) {
        qstandin::Outcome outcome;
        outcome.set_method("Parse");
        outcome.set_times(1);
        outcome.set_delay_ms(delayMs);
        outcome.set_hold_ms(holdMs);
        grpc::ClientContext context;
        qcommon::Empty empty;
        ASSERT_TRUE(core->control()->Script(&context, outcome, &empty).ok());
    }

    QString configText(const QString& id) const {
        QFile file(QDir(configsDir()).filePath(id + QStringLiteral(".json")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(ProfileRepositoryTest, TheRequestCarriesTheAgentAndTheLinksCredentials) {
    serveSubscription();
    const AppInfoEntity info = container->read(appInfoProvider).requireValue();
    const QByteArray agent = "ZelnoVPN/" + info.version.toUtf8() + " (linux) like ClashMeta v2ray sing-box";
    for (const bool xray : {false, true}) {
        runTask(container->notifier(ConfigOptions::useXrayCoreWhenPossible).update(xray));
        succeed(
            repository->upsertRemote(QStringLiteral("http://user:pass@127.0.0.1:%1/sub?token=t").arg(server.port())));
        const auto& request = server.requests().constLast();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, "/sub?token=t");
        EXPECT_EQ(request.values("User-Agent"), QList<QByteArray>{agent});
        EXPECT_EQ(request.values("authorization"), QList<QByteArray>{"Basic dXNlcjpwYXNz"});
    }
    EXPECT_FALSE(logs->everything().contains(QStringLiteral("user:pass"))) << "credentials never reach a log line";
}

TEST_F(ProfileRepositoryTest, AnAddStoresTheActiveProfileAndTheCoresConfiguration) {
    serveSubscription();
    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub/list.txt"))));
    const ProfileEntity profile = only();
    ASSERT_TRUE(profile.remote());
    EXPECT_TRUE(profile.active());
    EXPECT_EQ(profile.name(), QStringLiteral("Sub"));
    EXPECT_EQ(profile.remote()->url, server.url(QStringLiteral("/sub/list.txt")));
    EXPECT_FALSE(QUuid::fromString(profile.id()).isNull());
    EXPECT_EQ(QUuid::fromString(profile.id()).version(), QUuid::Random);
    EXPECT_EQ(configFiles(), QStringList{profile.id() + QStringLiteral(".json")}) << "no temporary file is left";
    EXPECT_TRUE(configText(profile.id()).contains(QStringLiteral("two.example")));
    EXPECT_EQ(runTask(repository->getRawConfig(profile.id())).value(), configText(profile.id()));
    const auto full = runTask(repository->generateConfig(profile.id()));
    ASSERT_TRUE(full) << textOf(full.error()).toStdString();
    EXPECT_TRUE(full->contains(QStringLiteral("\"inbounds\"")));
}

TEST_F(ProfileRepositoryTest, AStartRemovesTheLeftoversOfOperationsCutOffAndNoOtherFile) {
    serveSubscription();
    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub"))));
    const QString id = only().id();
    const QString orphan = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList leftovers{
        orphan + QStringLiteral(".json"),
        orphan + QStringLiteral(".5f3a9c.tmp.json"),
        orphan + QStringLiteral(".5f3a9c.tmp.json.2"),
        id + QStringLiteral(".json.9e1d2f7a.part"),
        id + QStringLiteral(".json.partial-4242"),
    };
    const QStringList others{QStringLiteral("mine.json"), QStringLiteral("notes.txt"),
                             orphan.toUpper() + QStringLiteral(".json")};
    for (const QString& name : leftovers + others) {
        QFile file(QDir(configsDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }

    ASSERT_TRUE(runTask(repository->init()));
    QStringList kept = others;
    kept << id + QStringLiteral(".json");
    kept.sort();
    EXPECT_EQ(configFiles(), kept);
    EXPECT_TRUE(configText(id).contains(QStringLiteral("two.example")));
}

TEST_F(ProfileRepositoryTest, ARowThatCannotBeReadIsLeftOutWithALogLine) {
    serveSubscription("Broken");
    succeed(repository->upsertRemote(server.url(QStringLiteral("/broken"))));
    const QString broken = only().id();
    serveSubscription("Fine");
    succeed(repository->upsertRemote(server.url(QStringLiteral("/fine"))));
    const auto db = container->read(dbProvider);
    // The broken row is made the active one, so both the list and the active profile meet it.
    runTask(db->transaction([broken](DbSession& session) {
        session.customStatement(
            SqlExpr::raw(QStringLiteral("UPDATE profile_entries SET active = (id = ?), user_override = "
                                        "CASE WHEN id = ? THEN '{not json' ELSE user_override END"),
                         {broken, broken}),
            {QStringLiteral("profile_entries")});
    }));

    EXPECT_EQ(only().name(), QStringLiteral("Fine"));
    EXPECT_EQ(runTask(firstOf(repository->watchActive())), std::nullopt);
    EXPECT_FALSE(logs->lines().filter(QStringLiteral("skipping the unreadable profile [") + broken + u']').isEmpty());
}

TEST_F(ProfileRepositoryTest, ALinkThatAStoredLinkContainsUpdatesThatProfileFromItsOwnLink) {
    serveSubscription("First");
    const QString stored = server.url(QStringLiteral("/sub?token=abc&x=1"));
    succeed(repository->upsertRemote(stored));
    const ProfileEntity before = only();
    succeed(repository->addLocal(QString::fromUtf8(kTwoLinks)));
    serveSubscription("Second");

    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub?token=abc")),
                                     UserOverride{.name = QStringLiteral("Mine")}));
    const auto all = profiles();
    ASSERT_EQ(all.size(), 2u);
    const auto updated = std::ranges::find(all, before.id(), &ProfileEntity::id);
    ASSERT_NE(updated, all.end());
    EXPECT_EQ(updated->remote()->url, stored) << "the given link is not stored";
    EXPECT_EQ(updated->name(), QStringLiteral("Mine")) << "a given override replaces the stored one";
    EXPECT_FALSE(updated->active()) << "an update keeps the active profile as it was";
    EXPECT_EQ(server.requests().constLast().target, "/sub?token=abc&x=1");

    succeed(repository->update(before.id()));
    EXPECT_EQ(runTask(repository->getById(before.id())).value()->name(), QStringLiteral("Mine"))
        << "an update without an override keeps the stored one";
    EXPECT_EQ(configFiles().size(), 2);
}

TEST_F(ProfileRepositoryTest, ALinkThatAStoredLinkContainsDownloadsOnlyTheStoredLink) {
    // Each path names the profile after itself, so the stored content tells which link it came from.
    QMap<QByteArray, int> requests;
    server.answerWith([&requests](const TestHttpServer::Request& request) {
        ++requests[request.target];
        return Answer{200, {{"profile-title", request.target}}, kTwoLinks};
    });
    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub?token=abc"))));
    const QString id = only().id();

    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub"))));

    EXPECT_EQ(requests, (QMap<QByteArray, int>{{"/sub?token=abc", 2}}));
    const ProfileEntity updated = only();
    EXPECT_EQ(updated.id(), id);
    EXPECT_EQ(updated.remote()->url, server.url(QStringLiteral("/sub?token=abc")));
    EXPECT_EQ(updated.name(), QStringLiteral("/sub?token=abc"));
}

TEST_F(ProfileRepositoryTest, ACancelledAddLeavesNoRowNoFileAndIsTheUsersCancel) {
    server.answer({Answer{.kind = Answer::Kind::silent}});
    const auto result = addCancelledAt(server.url(QStringLiteral("/slow")), 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ProfileFailure(ProfileCancelByUserFailure{}));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(configFiles().isEmpty());
}

TEST_F(ProfileRepositoryTest, ACancelWhileTheLinesAreFetchedStoresNothing) {
    server.answerWith([this](const TestHttpServer::Request& request) {
        if (request.target == "/sub")
            return Answer{200, {}, "vless://id@one.example:443#One\n" + server.url(QStringLiteral("/line")).toUtf8()};
        return Answer{.kind = Answer::Kind::silent};
    });
    const auto result = addCancelledAt(server.url(QStringLiteral("/sub")), 2);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ProfileFailure(ProfileCancelByUserFailure{}));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(configFiles().isEmpty());
}

// An add cancelled while the core parses it: the core stops its parse and nothing is stored, then or later.
TEST_F(ProfileRepositoryTest, ACancelWhileTheCoreParsesStopsTheCoreAndStoresNothing) {
    succeed(repository->addLocal(QStringLiteral("vless://a@kept.example:1#Kept")));
    const QString kept = only().id();
    const QStringList filesBefore = configFiles();
    // However slow this thread is to see the parse begin, the parse is still under way when the cancel comes.
    delayNextParse(0, 30000);
    const QString content = QStringLiteral("vless://id@one.example:443#One\nvless://id@two.example:443#Two\n");
    const auto parsesBefore = parseCalls();
    CancelToken token;
    std::optional<Added> result;
    [](std::shared_ptr<ProfileRepository> repo, QString added, CancelToken cancel,
       std::optional<Added>& out) -> QCoro::Task<> {
        out = co_await repo->addLocal(added, cancel);
    }(repository, content, token, result);
    ASSERT_TRUE(waitUntil([&] { return parseCalls() > parsesBefore; }, 30s));
    token.cancel();
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }, 30s));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), ProfileFailure(ProfileCancelByUserFailure{}));
    EXPECT_TRUE(
        waitUntil([this] { return logs->everything().contains(QStringLiteral("parse failed: parse cancelled")); }, 30s))
        << "the core stops the parse";
    EXPECT_EQ(only().id(), kept);
    EXPECT_EQ(configFiles(), filesBefore);
}

// An update cancelled after the core wrote the new configuration and before the app had its answer: the stored
// profile and its configuration stay exactly as they were.
TEST_F(ProfileRepositoryTest, ACancelledUpdateLeavesTheProfileAndItsConfigurationAsTheyWere) {
    serveSubscription("Before");
    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub"))));
    const ProfileEntity before = only();
    const QString configBefore = configText(before.id());
    const QStringList filesBefore = configFiles();
    server.answer({Answer{200, {{"profile-title", "After"}}, "vless://id@three.example:443#Three\n"}});
    // The core waits before it parses, so the test sees the call arrive well before its answer can.
    delayNextParse(1000);
    const auto parsesBefore = parseCalls();
    const auto coreWroteTheNewConfiguration = [this] {
        const QDir configs(configsDir());
        for (const QString& name : configs.entryList(QDir::Files)) {
            QFile file(configs.filePath(name));
            if (!name.contains(QStringLiteral(".partial-")) && file.open(QIODevice::ReadOnly) && file.peek(1) == "{" &&
                file.readAll().contains("three.example"))
                return true;
        }
        return false;
    };

    CancelToken token;
    std::optional<std::expected<void, ProfileFailure>> result;
    [](std::shared_ptr<ProfileRepository> repo, QString id, CancelToken cancel,
       std::optional<std::expected<void, ProfileFailure>>& out) -> QCoro::Task<> {
        out = co_await repo->update(id, cancel);
    }(repository, before.id(), token, result);
    ASSERT_TRUE(waitUntil([&] { return parseCalls() > parsesBefore; }, 30s));
    // The UI thread takes no event until the core has written, so its answer waits for the cancel.
    QElapsedTimer waited;
    waited.start();
    while (!coreWroteTheNewConfiguration() && waited.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_TRUE(coreWroteTheNewConfiguration());
    token.cancel();
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }, 30s));

    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), ProfileFailure(ProfileCancelByUserFailure{}));
    EXPECT_EQ(only(), before);
    EXPECT_EQ(configText(before.id()), configBefore);
    EXPECT_EQ(configFiles(), filesBefore);
}

TEST_F(ProfileRepositoryTest, TwoUpdatesOfOneProfileAtOnceKeepTheirOwnTemporaryFiles) {
    serveSubscription();
    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub"))));
    const QString id = only().id();
    // One check answers at once and the other late, so the first update ends while the second one's file is
    // still to be read.
    for (const std::uint32_t delay : {0u, 500u})
        delayNextParse(delay);
    std::vector<std::expected<void, ProfileFailure>> results;
    for (int i = 0; i < 2; ++i) {
        [](std::shared_ptr<ProfileRepository> repo, QString profileId,
           std::vector<std::expected<void, ProfileFailure>>& out) -> QCoro::Task<> {
            out.push_back(co_await repo->update(profileId));
        }(repository, id, results);
    }
    ASSERT_TRUE(waitUntil([&results] { return results.size() == 2; }, 30s));
    for (const auto& result : results)
        EXPECT_TRUE(result.has_value()) << textOf(result.error()).toStdString();
    EXPECT_EQ(configFiles(), QStringList{id + QStringLiteral(".json")});
}

// Content without any server says so in a sentence; any other refusal in the core's own words, without the protocol's
// name for its answer.
TEST_F(ProfileRepositoryTest, ContentTheCoreRefusesFailsWithTheCoresMessage) {
    const QString noServer = QStringLiteral(
        "No server found: the content holds neither a share link nor a configuration with a proxy outbound");
    server.answer({Answer{200, {}, "hello\nworld\n"}});
    const auto result = runTask(repository->upsertRemote(server.url(QStringLiteral("/bad"))), 30s);
    ASSERT_FALSE(result);
    const Translations t;
    EXPECT_EQ(presentError(t, result.error(), t.text(QStringLiteral("pages.profiles.msg.add.failure"))),
              (ErrorPair{QStringLiteral("Failed to add profile"), noServer}));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(configFiles().isEmpty());

    const struct {
        const char* content;
        QString message;
    } cases[] = {
        {"not a profile", noServer},
        {R"({"outbounds": [{"type": "direct", "tag": "direct"}]})", noServer},
        {R"({"outbounds": [{"type": "socks", "tag": "a", "server_port": 99999}]})",
         QStringLiteral("Invalid configs\noutbound \"a\" has an invalid \"server_port\"")},
    };
    for (const auto& c : cases) {
        const auto local = runTask(repository->addLocal(QString::fromUtf8(c.content)), 30s);
        ASSERT_FALSE(local) << c.content;
        EXPECT_EQ(presentError(t, local.error(), t.text(QStringLiteral("pages.profiles.msg.add.failure"))),
                  (ErrorPair{QStringLiteral("Failed to add profile"), c.message}))
            << "a local add wraps the failure, which still presents its own words: " << c.content;
    }
    EXPECT_TRUE(configFiles().isEmpty());
}

// A profile none of whose servers the engine can serve is stored and made active like any other, by link or as
// content, and the add says why it will not connect.
TEST_F(ProfileRepositoryTest, AProfileTheEngineCanServeNoneOfIsStoredAndToldApart) {
    server.answer({Answer{200, {}, "hy2://auth@h2.example:4433#H2\ntuic://u:p@t.example:443#T\n"}});
    const auto remote = runTask(repository->upsertRemote(server.url(QStringLiteral("/sub"))), 30s);
    ASSERT_TRUE(remote) << textOf(remote.error()).toStdString();
    EXPECT_EQ(*remote, UnusableServers{QStringLiteral("protocol hysteria2, protocol tuic")});

    const auto local = runTask(repository->addLocal(QStringLiteral("vless://id@one.example:443#One\nhy2://a@h:1#H")));
    ASSERT_TRUE(local) << textOf(local.error()).toStdString();
    EXPECT_EQ(*local, std::nullopt);
    const auto unusable = runTask(repository->addLocal(QStringLiteral(
        R"({"outbounds": [{"type": "vless", "tag": "g", "server": "h", "server_port": 1, "uuid": "u",
                           "transport": {"type": "grpc"}}]})")));
    ASSERT_TRUE(unusable) << textOf(unusable.error()).toStdString();
    EXPECT_EQ(*unusable, UnusableServers{QStringLiteral("transport grpc")});
    EXPECT_EQ(profiles().size(), 3u);
    EXPECT_EQ(configFiles().size(), 3);
    const auto active = runTask(firstOf(repository->watchActive()));
    ASSERT_TRUE(active);
    EXPECT_TRUE(runTask(repository->getRawConfig(active->id()))->contains(QStringLiteral("grpc")));
}

// The core's bound on JSON values reaches the user as a sentence naming the bound, not as the core's answer code.
TEST_F(ProfileRepositoryTest, AProfileOfTooManyJsonValuesSaysSoInASentence) {
    QString selector = QStringLiteral(R"({"outbounds":[{"type":"selector","tag":"all","outbounds":["s0")");
    selector += QStringLiteral(R"(,"s0")").repeated(500000);
    selector += QStringLiteral(R"(]},{"type":"socks","tag":"s0","server":"h","server_port":1}]})");
    const auto added = runTask(repository->addLocal(selector), 30s);
    ASSERT_FALSE(added);
    const Translations t;
    EXPECT_EQ(presentError(t, added.error(), t.text(QStringLiteral("pages.profiles.msg.add.failure"))),
              (ErrorPair{QStringLiteral("Failed to add profile"),
                         QStringLiteral("The profile holds more than the 500000 JSON values a profile can hold")}));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(configFiles().isEmpty());
}

TEST_F(ProfileRepositoryTest, AProfileDeletedDuringItsUpdateIsNotStoredAgain) {
    serveSubscription();
    succeed(repository->upsertRemote(server.url(QStringLiteral("/sub"))));
    const ProfileEntity profile = only();
    // The deletion reaches the database worker before anything of the update does.
    std::vector<TaskEither<void, ProfileFailure>> deletions;
    server.answerWith([this, &deletions, id = profile.id()](const TestHttpServer::Request&) {
        deletions.push_back(repository->deleteById(id, true));
        return Answer{200, {}, kTwoLinks};
    });
    const auto result = runTask(repository->update(profile.id()), 30s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ProfileFailure(ProfileNotFoundFailure{}));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(configFiles().isEmpty());
    EXPECT_EQ(runTask(repository->update(profile.id())).error(), ProfileFailure(ProfileNotFoundFailure{}));
}

TEST_F(ProfileRepositoryTest, AnOfflineEditReplacesTheContentWithTheGivenOverride) {
    succeed(repository->addLocal(QString::fromUtf8(kTwoLinks)));
    ProfileEntity profile = only();
    EXPECT_EQ(profile.name(), QStringLiteral("One")) << "a local profile is named after its first link";
    std::visit([](auto& p) { p.userOverride = UserOverride{.name = QStringLiteral("Edited")}; }, profile.variant());
    succeed(repository->offlineUpdate(profile, QStringLiteral("trojan://pw@three.example:443#Three")));
    const ProfileEntity edited = only();
    EXPECT_EQ(edited.name(), QStringLiteral("Edited"));
    EXPECT_TRUE(configText(edited.id()).contains(QStringLiteral("three.example")));
    EXPECT_EQ(configFiles().size(), 1);

    runTask(repository->deleteById(profile.id(), true));
    EXPECT_EQ(runTask(repository->offlineUpdate(profile, QStringLiteral("x"))).error(),
              ProfileFailure(ProfileNotFoundFailure{}));
    EXPECT_TRUE(configFiles().isEmpty());
}

TEST_F(ProfileRepositoryTest, AnOfflineEditWithoutAShareLinkKeepsTheStoredName) {
    succeed(repository->addLocal(QStringLiteral("vless://id@one.example:443#One")));
    const ProfileEntity added = only();
    // What the JSON editor saves: the configuration's outbounds, no share link, no name of the user's.
    succeed(repository->offlineUpdate(
        added,
        QStringLiteral(R"({"outbounds":[{"type":"vless","tag":"One","server":"one.example","server_port":443}]})")));
    EXPECT_EQ(only().name(), QStringLiteral("One"));
    const auto stored = runTask(repository->getById(added.id()));
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->name(), QStringLiteral("One")) << "the stored row keeps the name too";

    succeed(repository->offlineUpdate(added, QStringLiteral("trojan://pw@three.example:443#Three")));
    EXPECT_EQ(only().name(), QStringLiteral("Three")) << "a content that names itself still gives the name";
}

// Another user's program holds the core's port, so no core can be set up: adding a profile says so, instead of
// calling the configuration invalid for a client that is missing.
class ForeignCorePortTest : public ProfileRepositoryFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "starting a process as another user takes the superuser";
        foreign.emplace("127.0.0.1", 0);
        ASSERT_TRUE(foreign->listening());
        port = foreign->port();
        corePort = port;
        ProfileRepositoryFixture::SetUp();
    }

    quint16 port = 0;
    std::optional<ForeignListener> foreign;
};

TEST_F(ForeignCorePortTest, AddingAProfileSaysTheCoreCouldNotBeStartedAndWhy) {
    const Translations t;
    const auto added = runTask(repository->addLocal(QStringLiteral("vless://id@one.example:443#One")), 30s);
    ASSERT_FALSE(added);
    EXPECT_EQ(presentError(t, added.error(), t.text(QStringLiteral("pages.profiles.msg.add.failure"))),
              (ErrorPair{QStringLiteral("Failed to add profile"),
                         QStringLiteral("The core could not be started\nthe core's port ") + QString::number(port) +
                             QStringLiteral(" is taken by a program of another user")}));
    EXPECT_TRUE(profiles().empty());
    EXPECT_TRUE(configFiles().isEmpty());
}

TEST_F(ProfileRepositoryTest, DeletingTheActiveProfileActivatesAnotherAndRemovesItsFile) {
    succeed(repository->addLocal(QStringLiteral("vless://a@first.example:1#First")));
    succeed(repository->addLocal(QStringLiteral("vless://a@second.example:1#Second")));
    const auto all = profiles();
    ASSERT_EQ(all.size(), 2u);
    const ProfileEntity& active = all.front();
    EXPECT_EQ(active.name(), QStringLiteral("Second"));
    succeed(repository->deleteById(active.id(), true));
    const ProfileEntity left = only();
    EXPECT_TRUE(left.active());
    EXPECT_EQ(configFiles(), QStringList{left.id() + QStringLiteral(".json")});

    ASSERT_TRUE(QFile::remove(QDir(configsDir()).filePath(left.id() + QStringLiteral(".json"))));
    succeed(repository->deleteById(left.id(), true));
    EXPECT_TRUE(profiles().empty());
    const auto missing = runTask(repository->getRawConfig(left.id()));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(std::holds_alternative<ProfileUnexpectedFailure>(missing.error()));
}

TEST_F(ProfileRepositoryTest, SelectingAProfileMakesItTheOnlyActiveOne) {
    succeed(repository->addLocal(QStringLiteral("vless://a@first.example:1#First")));
    succeed(repository->addLocal(QStringLiteral("vless://a@second.example:1#Second")));
    const QString first = profiles().back().id();
    succeed(repository->setAsActive(first));
    const auto all = profiles();
    EXPECT_EQ(all.front().id(), first);
    EXPECT_TRUE(all.front().active());
    EXPECT_FALSE(all.back().active());
    succeed(repository->setAsActive(QStringLiteral("gone")));
}

TEST_F(ProfileRepositoryTest, ABase64SubscriptionOfLinksIsStored) {
    server.answer({Answer{200, {}, kTwoLinks.toBase64()}});
    succeed(repository->upsertRemote(server.url(QStringLiteral("/b64"))));
    EXPECT_TRUE(configText(only().id()).contains(QStringLiteral("one.example")));
}

TEST_F(ProfileRepositoryTest, ActiveProfileAndAnyProfileFollowTheStore) {
    std::vector<QString> actives;
    std::vector<bool> any;
    auto activeSubscription = container->listen(activeProfileProvider, [&](const auto*, const auto& next) {
        if (next.isData())
            actives.push_back(*next.valueOrNull() ? (*next.valueOrNull())->name() : QStringLiteral("none"));
    });
    auto anySubscription = container->listen(hasAnyProfileProvider, [&](const auto*, const auto& next) {
        if (next.isData())
            any.push_back(*next.valueOrNull());
    });
    ASSERT_TRUE(waitUntil([&] { return !actives.empty() && !any.empty(); }));
    EXPECT_EQ(actives, std::vector<QString>{QStringLiteral("none")});
    EXPECT_EQ(any, std::vector<bool>{false});

    succeed(repository->addLocal(QStringLiteral("vless://a@first.example:1#First")));
    succeed(repository->addLocal(QStringLiteral("vless://a@second.example:1#Second")));
    const QString first = profiles().back().id();
    succeed(repository->setAsActive(first));
    ASSERT_TRUE(waitUntil([&] { return actives.size() == 4; }));
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(actives, (std::vector<QString>{QStringLiteral("none"), QStringLiteral("First"), QStringLiteral("Second"),
                                             QStringLiteral("First")}));
    EXPECT_EQ(any, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace zelno::test
