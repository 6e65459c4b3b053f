/*
 * Tests the worker that updates remote profiles in the foreground, first in virtual time over a
 * repository that records what it is asked for, then over the real store and a local HTTP server.
 * A test fills the repository's list, start() opens the container and listens to the notifier's
 * provider, and pass() moves the clock second by second. What the worker did is read back from the
 * recorded ids, its log lines, the toasts and the stored stamp of the last pass. The list has to
 * be set before start(), because the first pass already runs while start() settles.
 */
#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences.h"
#include "core_server.h"
#include "fakes/shell_fixture.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/quorvel_core_service.h"
#include "state/completion.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QMap>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

// The stored profiles as a list, and the updates asked for; an update waits for `gate` while one is set. Everything
// else the worker never asks for.
class RecordingProfiles final : public ProfileRepository {
public:
    TaskEither<void, ProfileFailure> init() override { co_return {}; }
    TaskEither<std::optional<ProfileEntity>, ProfileFailure> getById(QString) override { co_return unsupported(); }
    Stream<std::expected<std::vector<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort, SortMode) override {
        // The stream is built from the field as it stands at the call, so a list assigned between
        // two passes is the one the next pass reads.
        return Stream<std::expected<std::vector<ProfileEntity>, ProfileFailure>>::value(profiles);
    }
    Stream<std::optional<ProfileEntity>> watchActive() override {
        return Stream<std::optional<ProfileEntity>>::never();
    }
    Stream<bool> watchHasAny() override { return Stream<bool>::never(); }
    TaskEither<std::optional<UnusableServers>, ProfileFailure> addLocal(QString, std::optional<CancelToken>) override {
        co_return unsupported();
    }
    TaskEither<std::optional<UnusableServers>, ProfileFailure> upsertRemote(QString, std::optional<UserOverride>,
                                                                            std::optional<CancelToken>) override {
        co_return unsupported();
    }
    TaskEither<void, ProfileFailure> update(QString id, std::optional<CancelToken>) override {
        // Recorded before the wait, so an update held at the gate already counts and a second pass
        // beside it would show as another entry.
        updated << id;
        // The local copy keeps the completion alive while this coroutine is suspended; a test may
        // reset `gate` as soon as it has completed it.
        if (const auto waiting = gate)
            co_await waiting->wait();
        if (failing.contains(id))
            co_return std::unexpected(ProfileFailure(ProfileNotFoundFailure{}));
        co_return {};
    }
    TaskEither<void, ProfileFailure> offlineUpdate(ProfileEntity, QString) override { co_return unsupported(); }
    TaskEither<void, ProfileFailure> setAsActive(QString) override { co_return unsupported(); }
    TaskEither<void, ProfileFailure> deleteById(QString, bool) override { co_return unsupported(); }
    TaskEither<QString, ProfileFailure> generateConfig(QString) override { co_return unsupported(); }
    TaskEither<QString, ProfileFailure> getRawConfig(QString) override { co_return unsupported(); }

    // Assign an unexpected failure here to make the whole list unreadable. That differs from an
    // empty vector, which is a list with nothing to update.
    std::expected<std::vector<ProfileEntity>, ProfileFailure> profiles;
    QStringList updated;
    QStringList failing;
    // Null lets updates finish without waiting.
    std::shared_ptr<Completion<void>> gate;

private:
    // Gives a plain not-found failure, so a call to one of these methods reaches the caller as an
    // ordinary result and does not fail the test by itself.
    static std::unexpected<ProfileFailure> unsupported() {
        return std::unexpected(ProfileFailure(ProfileNotFoundFailure{}));
    }
};

// Without an interval the options stay unset as a whole, which is how a profile without an update
// period looks to the worker. The name is built from the id, so "due" appears in toasts as
// "Profile due".
RemoteProfileEntity remote(const QString& id, QDateTime lastUpdate, std::optional<Millis> interval) {
    return {.id = id,
            .name = QStringLiteral("Profile ") + id,
            .url = QStringLiteral("https://example.com/") + id,
            .lastUpdate = std::move(lastUpdate),
            .options = interval ? std::optional(ProfileOptions{*interval}) : std::nullopt};
}

// The worker in virtual time over a real preference store; the repository records the updates it is asked for.
class ForegroundProfilesUpdateTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        time = std::make_unique<VirtualScheduler>();
        // A readable, empty list: a test that sets no profiles still gets full passes that update
        // nothing.
        profiles->profiles = std::vector<ProfileEntity>{};
    }

    // The scheduler goes last, since the worker and the container may still hold timers on it
    // while they close.
    void TearDown() override {
        worker.close();
        ShellFixture::TearDown();
        time.reset();
    }

    // Opens the app over the store and creates the worker, as the root component does.
    void start(bool introCompleted = true) {
        // The lambda holds its own reference to the repository, so every container opened by
        // start() shares one recorder and `updated` keeps growing across a restart.
        open({profileRepositoryProvider.overrideWith(
            [repository = profiles](Ref&) -> QCoro::Task<std::shared_ptr<ProfileRepository>> {
                co_return repository;
            })});
        // Written before the worker is listened to, so that its first pass finds the intro
        // completed and is not skipped.
        if (introCompleted)
            runTask(container->notifier(Preferences::introCompleted).update(true));
        // The callback is empty because the subscription itself is the point: listening brings the
        // worker to life, and closing it stands for the app going away.
        worker = container->listen(foregroundProfilesUpdateNotifierProvider, [](const auto*, const auto&) {});
        settle();
    }

    // Lets store writes and queued work finish without moving time.
    void settle() {
        // One kind of work can start another: a pool job posts an event, the event defers a task,
        // the task hands a new job to the pool. A single round could stop halfway along such a
        // chain.
        for (int round = 0; round < 5; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            time->runDue();
        }
    }
    // Time moves in whole seconds, so 1500 ms would move it by 2000. Settling before each step
    // lets work begun in one second finish in that second, which a single jump of 900 s would not;
    // the last settle handles what fell due on the final step.
    void pass(Millis duration) {
        for (Millis passed(0); passed < duration; passed += 1000ms) {
            settle();
            time->advance(1000ms);
        }
        settle();
    }

    // Cuts off the level and the class name at the first ": " and keeps the rest, later colons
    // included: "E ForegroundProfilesUpdateNotifier: error getting profiles" becomes "error
    // getting profiles".
    QStringList workerLines() const {
        QStringList lines;
        for (const QString& line : logs->lines()) {
            if (line.contains(QStringLiteral(" ForegroundProfilesUpdateNotifier: ")))
                lines << line.section(QStringLiteral(": "), 1);
        }
        return lines;
    }

    // The stamp as raw text, or nothing before the first pass. It needs an open container whose
    // preferences have loaded, but no running worker.
    std::optional<QString> lastPass() {
        return container->read(sharedPreferencesProvider)
            .requireValue()
            ->getString(QStringLiteral("profiles_update_check"));
    }

    // Profile ages are built from this virtual time, so they do not depend on the date on which
    // the test runs.
    QDateTime now() const { return time->wallNow(); }

    std::unique_ptr<VirtualScheduler> time;
    std::shared_ptr<RecordingProfiles> profiles = std::make_shared<RecordingProfiles>();
    ProviderSubscription<AsyncValue<ProfileUpdateResult>> worker;
};

TEST_F(ForegroundProfilesUpdateTest, TheFirstPassRunsAtOnceAndUpdatesOnlyDueRemoteProfiles) {
    // The ages stand on both sides of the limit. "due" is exactly 24 h old and counts as due;
    // "fresh" is 86400 - 60 = 86340 s old and does not. "noInterval" is far older, yet without an
    // interval it is never due by itself.
    profiles->profiles = std::vector<ProfileEntity>{
        remote(QStringLiteral("due"), now().addSecs(-24 * 3600), 24h),
        remote(QStringLiteral("fresh"), now().addSecs(-24 * 3600 + 60), 24h),
        remote(QStringLiteral("noInterval"), now().addSecs(-100 * 3600), std::nullopt),
        LocalProfileEntity{.id = QStringLiteral("local"), .name = QStringLiteral("Local"), .lastUpdate = now()},
    };

    start();

    EXPECT_EQ(profiles->updated, QStringList{QStringLiteral("due")});
    EXPECT_TRUE(workerLines().contains(QStringLiteral("running, previous run: [null]")));
    EXPECT_TRUE(workerLines().contains(QStringLiteral("cycle [0]")));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("\"Profile due\" updated successfully")});
    EXPECT_TRUE(lastPass().has_value());
}

TEST_F(ForegroundProfilesUpdateTest, BeforeTheIntroIsCompletedNoPassRuns) {
    profiles->profiles = std::vector<ProfileEntity>{remote(QStringLiteral("a"), now().addDays(-2), 24h)};

    start(false);
    // An hour spans several periods of 900 s, so the skipping is checked beyond the first attempt.
    pass(3600s);

    EXPECT_TRUE(profiles->updated.isEmpty());
    EXPECT_TRUE(workerLines().contains(QStringLiteral("intro in process, skipping")));

    runTask(container->notifier(Preferences::introCompleted).update(true));
    // settle() moves no time, so the update has to come from the change of the preference and not
    // from the next period.
    settle();

    EXPECT_EQ(profiles->updated, QStringList{QStringLiteral("a")});
}

TEST_F(ForegroundProfilesUpdateTest, APassRunsEvery900SecondsFromTheStartOfThePrevious) {
    start();
    const int passesAtStart = workerLines().filter(QStringLiteral("running, previous run: [")).size();
    ASSERT_EQ(passesAtStart, 1);

    // The second pass falls on the very last step. Exactly 900 s must therefore count as long
    // enough, or the log would say "too soon!" here.
    pass(900s);

    const QStringList lines = workerLines();
    EXPECT_EQ(lines.filter(QStringLiteral("running, previous run: [")).size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("too soon!")).isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("cycle [1]")));
}

TEST_F(ForegroundProfilesUpdateTest, ARestartWithin900SecondsOfAPassIsTooSoon) {
    start();
    // Only the worker ends. The container stays open, so the stamp can still be read before
    // start() opens a new one over the same store.
    worker.close();
    const QString previous = *lastPass();
    // 600 s is less than the 900 s between passes, and with no worker listening nothing runs in
    // the meantime.
    pass(600s);
    profiles->profiles = std::vector<ProfileEntity>{remote(QStringLiteral("a"), now().addDays(-2), 24h)};

    start();

    const QStringList lines = workerLines();
    ASSERT_FALSE(lines.filter(QStringLiteral("too soon! previous run: [")).isEmpty())
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(profiles->updated.isEmpty());
    // A pass that was too soon stamps the store as well. The next one is therefore awaited for a
    // full 900 s below, not for the remaining 300.
    EXPECT_NE(*lastPass(), previous);

    pass(900s);

    EXPECT_EQ(profiles->updated, QStringList{QStringLiteral("a")});
}

TEST_F(ForegroundProfilesUpdateTest, AnUnreadableLastPassCountsAsNone) {
    // Opened once just to put the bad stamp into the store; start() then opens a fresh container
    // that reads it.
    open();
    runTask(container->read(sharedPreferencesProvider)
                .requireValue()
                ->setString(QStringLiteral("profiles_update_check"), QStringLiteral("yesterday")));
    profiles->profiles = std::vector<ProfileEntity>{remote(QStringLiteral("a"), now().addDays(-2), 24h)};

    start();

    EXPECT_EQ(profiles->updated, QStringList{QStringLiteral("a")});
}

TEST_F(ForegroundProfilesUpdateTest, AForcedPassUpdatesEveryRemoteProfile) {
    profiles->profiles = std::vector<ProfileEntity>{
        remote(QStringLiteral("fresh"), now(), 24h),
        remote(QStringLiteral("noInterval"), now(), std::nullopt),
        LocalProfileEntity{.id = QStringLiteral("local"), .name = QStringLiteral("Local"), .lastUpdate = now()},
    };
    start();
    // Still far inside the 900 s, so an ordinary pass would be too soon now. The forced one has to
    // ignore that rule as well as the intervals.
    pass(60s);
    ASSERT_TRUE(profiles->updated.isEmpty());

    // No settle() follows: the task returned by trigger() ends only after the updates have been
    // asked for.
    runTask(container->notifier(foregroundProfilesUpdateNotifierProvider).trigger());

    EXPECT_EQ(profiles->updated, (QStringList{QStringLiteral("fresh"), QStringLiteral("noInterval")}));
    EXPECT_TRUE(workerLines().filter(QStringLiteral("[FORCED] running, previous run: [")).size() == 1);
}

TEST_F(ForegroundProfilesUpdateTest, ATriggerDuringAPassStartsNoSecondOneAndForcesTheNext) {
    profiles->profiles = std::vector<ProfileEntity>{remote(QStringLiteral("a"), now().addDays(-2), 24h)};
    profiles->gate = std::make_shared<Completion<void>>();
    start();
    ASSERT_EQ(profiles->updated.size(), 1);

    // This must return although the running pass is held at the gate; runTask() would otherwise
    // wait for a pass that only the lines below release.
    runTask(container->notifier(foregroundProfilesUpdateNotifierProvider).trigger());
    // Overrunning its 300 s: logged as failed, and still no second pass beside it.
    pass(400s);

    EXPECT_EQ(profiles->updated.size(), 1);
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("W PeriodicSchedule: [profiles update worker] task failed")));
    profiles->gate->complete();
    // Cleared so that the forced pass, which starts as soon as the held one ends, finds no gate to
    // wait for.
    profiles->gate.reset();
    settle();

    EXPECT_EQ(profiles->updated.size(), 2);
    EXPECT_EQ(workerLines().filter(QStringLiteral("[FORCED] running")).size(), 1);
}

TEST_F(ForegroundProfilesUpdateTest, AFailedUpdateShowsItsToastAndThePassGoesOn) {
    profiles->profiles = std::vector<ProfileEntity>{
        remote(QStringLiteral("one"), now().addDays(-2), 24h),
        remote(QStringLiteral("two"), now().addDays(-2), 24h),
        remote(QStringLiteral("three"), now().addDays(-2), 24h),
    };
    // The failing profile stands in the middle, so the toast of the third one proves that the loop
    // went on.
    profiles->failing = {QStringLiteral("two")};

    start();

    EXPECT_EQ(toastTexts(), (QStringList{QStringLiteral("\"Profile one\" updated successfully"),
                                         QStringLiteral("Failed to update \"Profile two\""),
                                         QStringLiteral("\"Profile three\" updated successfully")}));
    const auto value = container->read(foregroundProfilesUpdateNotifierProvider);
    ASSERT_TRUE(value.isData());
    // The provider ends up with the result of the last profile, so the earlier failure is seen
    // only in its toast.
    EXPECT_EQ(*value.valueOrNull(), (ProfileUpdateResult{QStringLiteral("Profile three"), true}));
}

TEST_F(ForegroundProfilesUpdateTest, AnUnreadableListEndsThePassAndStillStampsIt) {
    profiles->profiles = std::unexpected(ProfileFailure(ProfileNotFoundFailure{}));

    start();

    EXPECT_TRUE(logs->lines().contains(QStringLiteral("E ForegroundProfilesUpdateNotifier: error getting profiles")));
    EXPECT_TRUE(lastPass().has_value());
}

// Virtual time that moves on a microsecond at each reading, as a real clock moves while code runs between two.
class TickingClock final : public Scheduler {
public:
    explicit TickingClock(VirtualScheduler& time)
        : m_time(time) {
        // Takes over as the current scheduler for as long as it lives. The destructor hands that
        // place back to the virtual one, which must therefore be destroyed later.
        Scheduler::setCurrent(this);
    }
    ~TickingClock() override { Scheduler::setCurrent(&m_time); }

    // The offset adds up: the first reading is 1 µs ahead of virtual time and the third 3 µs, so
    // two readings are never equal even when virtual time stands still.
    SteadyTime steadyNow() const override { return m_time.steadyNow() + std::chrono::microseconds(++m_readings); }
    QDateTime wallNow() const override { return m_time.wallNow(); }
    // Timers stay with the virtual scheduler and fire by its time, without the microseconds added
    // above.
    Timer schedule(Millis delay, std::function<void()> action) override {
        return m_time.schedule(delay, std::move(action));
    }
    void defer(std::function<void()> action) override { m_time.defer(std::move(action)); }

private:
    VirtualScheduler& m_time;
    mutable qint64 m_readings = 0;
};

// The worker over the real store and a core server, its subscriptions served from 127.0.0.1 by a server that counts
// the requests for each path. The profiles age in virtual time that ticks; downloads and the store run for real.
class ForegroundProfilesUpdateRealStoreTest : public ForegroundProfilesUpdateTest {
protected:
    void SetUp() override {
        ForegroundProfilesUpdateTest::SetUp();
        clock = std::make_unique<TickingClock>(*time);
        // Port 0 lets the system pick a free port; openStore() reads the chosen one from the
        // server's address.
        auto started = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
        ASSERT_TRUE(started) << started.error();
        core = std::move(*started);
        // Updated every hour, by their headers.
        server.answerWith([this](const TestHttpServer::Request& request) {
            ++requests[request.target];
            return TestHttpServer::Answer{200, {{"profile-update-interval", "1"}}, "vless://id@one.example:443#One\n"};
        });
    }

    // Does not call the direct base's TearDown(), which would destroy `time` while `clock` still
    // refers to it. The store goes before the container it came from, the clock before the time it
    // wraps, and the core server last, after its client.
    void TearDown() override {
        store.reset();
        worker.close();
        ShellFixture::TearDown();
        clock.reset();
        time.reset();
        core.reset();
    }

    void openStore() {
        const int port = QString::fromStdString(core->address()).section(u':', -1).toInt();
        open({quorvelCoreServiceProvider.overrideWith([port](Ref& ref) {
            return std::make_shared<QuorvelCoreService>(ref, std::make_unique<CoreInterfaceDesktop>(port));
        })});
        runTask(container->future(appDirectoriesProvider));
        runTask(container->future(appInfoProvider));
        runTask(container->future(translationsProvider));
        runTask(container->read(quorvelCoreServiceProvider)->init());
        store = runTask(container->future(profileRepositoryProvider));
    }

    int requestCount() const {
        int count = 0;
        for (const int perPath : requests)
            count += perPath;
        return count;
    }

    std::unique_ptr<TickingClock> clock;
    std::unique_ptr<corelib::CoreServer> core;
    TestHttpServer server;
    QMap<QByteArray, int> requests;
    std::shared_ptr<ProfileRepository> store;
};

TEST_F(ForegroundProfilesUpdateRealStoreTest, TheFirstPassDownloadsEveryDueProfileAsTheAppStarts) {
    openStore();
    const QStringList paths{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")};
    for (const QString& path : paths) {
        // Adding a profile already downloads it once, so each path has one request before the
        // worker starts.
        const auto added = runTask(store->upsertRemote(server.url(path)), Millis(30000));
        ASSERT_TRUE(added.has_value()) << textOf(added.error()).toStdString();
    }
    runTask(container->notifier(Preferences::introCompleted).update(true));
    // Two hours exceed the one-hour interval from the header, which makes all three profiles due.
    time->advance(2h);

    // Listens directly, because start() would open another container with the recording repository
    // in place of the real store.
    worker = container->listen(foregroundProfilesUpdateNotifierProvider, [](const auto*, const auto&) {});

    // Three requests from adding and three from the pass make six. The downloads run in real time,
    // hence a real wait and not pass().
    EXPECT_TRUE(waitUntil([this] { return requestCount() == 6; }, Millis(30000)))
        << workerLines().join(u'\n').toStdString();
    // Six in total could also come from one path fetched too often and another missed, so the
    // paths are compared one by one.
    EXPECT_EQ(requests, (QMap<QByteArray, int>{{"/a", 2}, {"/b", 2}, {"/c", 2}}));
    // The last answer may still be on its way; the pass must end before the clock and the container it uses go.
    EXPECT_TRUE(waitUntil([this] { return workerLines().filter(QStringLiteral("] updated successfully")).size() == 3; },
                          Millis(30000)))
        << workerLines().join(u'\n').toStdString();
    settle();
}

} // namespace
} // namespace zelno::test
