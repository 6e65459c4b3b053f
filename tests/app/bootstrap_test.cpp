/*
 * Runs the app's start-up against a fake window, tray and dialog host in a temporary home, and
 * checks what it logs, shows and leaves on disk. The base fixture points the data folder into that
 * home, start() drives the run while capturing stdout, and the line helpers turn the console text
 * or app.log into lists to compare with the expected steps. Tests ready the folder, the
 * preferences and the binding before start(), since the run reads them then. The derived fixtures
 * repeat one body over trays, log levels, folder modes and refusals.
 */
#include "app/bootstrap.h"
#include "core/app_info/app_info.h"
#include "core/db/db.h"
#include "core/directories/app_directories.h"
#include "core/preferences/shared_preferences.h"
#include "fake_binding.h"
#include "features/profile/data/profile_data_providers.h"
#include "log_lines.h"
#include "quorvelcore/quorvel_core_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ranges>

using namespace zelno;
using namespace zelno::test;
using namespace std::chrono_literals;

namespace {

// Every step of a fresh start, as the console shows them.
const QStringList freshStartLines{
    QStringLiteral("I initializing [directories]"),
    QStringLiteral("D [directories] initialized in Nms"),
    QStringLiteral("I initializing [app info]"),
    QStringLiteral("D [app info] initialized in Nms"),
    QStringLiteral("I initializing [preferences]"),
    QStringLiteral("D [preferences] initialized in Nms"),
    QStringLiteral("I initializing [data folder]"),
    QStringLiteral("D [data folder] initialized in Nms"),
    QStringLiteral("I initializing [preferences migration]"),
    QStringLiteral("D [preferences migration] initialized in Nms"),
    QStringLiteral("I initializing [window controller]"),
    QStringLiteral("D [window controller] initialized in Nms"),
    QStringLiteral("D silent start [Disabled]"),
    QStringLiteral("I initializing [auto start service]"),
    QStringLiteral("D [auto start service] initialized in Nms"),
    QStringLiteral("I initializing [logs repository]"),
    QStringLiteral("D [logs repository] initialized in Nms"),
    QStringLiteral("I initializing [logger controller]"),
    QStringLiteral("I <app info>"),
    QStringLiteral("I initializing [profile repository]"),
    QStringLiteral("I initializing [translations]"),
    QStringLiteral("I initializing [active profile]"),
    QStringLiteral("I initializing [chain profile extra security]"),
    QStringLiteral("I initializing [chain profile unblocker]"),
    QStringLiteral("I initializing [quorvel-core]"),
    QStringLiteral("I initializing [system tray]"),
    QStringLiteral("I bootstrap took [Nms]"),
};

// The core link of a machine where the core cannot be set up.
class RefusingCore final : public CoreInterface {
public:
    // The returned text is taken as the set-up's error, and the service logs it word for word.
    QCoro::Task<QString> setup(AppDirectoriesRecord, bool) override { co_return QStringLiteral("core refused"); }
};

// The bootstrap is built with the fixture but not run, so a test can still change the binding. It
// is also built before SetUp sets the environment, so these tests rely on the data folder being
// looked up during run(), not in the constructor.
class BootstrapTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without a temporary
    // home.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Qt puts the application name into its per-application paths, so it has to be set before
        // the first path is asked for.
        QCoreApplication::setApplicationName(QStringLiteral("ZelnoVPN"));
        // On Linux Qt's standard paths follow these two variables, which keeps the tests away from
        // the user's own profile. They hold for the whole process, and each test overwrites them
        // with its own home.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    }

    // Looked up at each call, because the answer changes with the home that SetUp sets for each
    // test.
    QString dataDir() const { return AppDirectories::applicationSupportDirectory(); }
    QString dataFile(const QString& name) const { return QDir(dataDir()).filePath(name); }

    // Call this before start(). The file is closed when the helper returns, so the bytes are on
    // disk by then. A fatal assertion leaves only this helper, not the test that called it.
    void writePreferences(const QByteArray& json) {
        ASSERT_TRUE(QDir().mkpath(dataDir()));
        QFile file(SharedPreferences::filePathIn(dataDir()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Runs the start-up and keeps what it wrote to the console.
    bool start() {
        ::testing::internal::CaptureStdout();
        // The result is false when a step ends the start, as the migration and refusal tests
        // expect. The capture has to begin before the run, because the console also gets the lines
        // that are logged before app.log is opened.
        const bool started = runTask(bootstrap->run(), 30s);
        console = QString::fromUtf8(::testing::internal::GetCapturedStdout());
        return started;
    }

    // Reads the file anew at each call, so a polling test sees lines as they arrive. A file that
    // cannot be opened gives empty text, which then shows up as missing lines.
    QString appLog() const {
        QFile file(dataFile(QStringLiteral("app.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The bootstrap lines, with the app information's line written as "<app info>".
    QStringList bootstrapLines(const std::vector<LogLine>& lines) const {
        // Keeps the lines of one logger, so messages that other parts write in between do not
        // disturb the comparison.
        QStringList result = linesOf(lines, QStringLiteral("bootstrap"));
        // Needs a start that got past the app info step, because requireValue() wants a value that
        // is already there. The refused starts qualify, since the data folder step comes later.
        const AppInfoEntity info = bootstrap->container()->read(appInfoProvider).requireValue();
        result.replaceInStrings(QStringLiteral("I ") + info.format().section(u'\n', 0, 0),
                                QStringLiteral("I <app info>"));
        return result;
    }

    // Members are destroyed in reverse order: the bootstrap goes first, while the binding it was
    // given still exists, and the temporary folder is removed last. Keep this order when adding
    // members.
    QTemporaryDir home;
    FakeBinding binding;
    QString console;
    std::unique_ptr<Bootstrap> bootstrap = std::make_unique<Bootstrap>(binding);
};

// The whole list is compared, so adding, dropping or moving a start-up step means changing
// freshStartLines too.
TEST_F(BootstrapTest, AFreshStartRunsEveryStepInOrderAndShowsTheApp) {
    ASSERT_TRUE(start());

    // From the logger controller on, the expected steps have no "initialized in" line, because
    // debug lines stop there.
    EXPECT_EQ(bootstrapLines(parseConsoleLog(console)), freshStartLines);
    // The first frame is held back during the start and released when it succeeds. The starts that
    // fail below leave it held.
    EXPECT_FALSE(binding.frameHeld);
    ASSERT_NE(binding.appScope, nullptr);
    // The app's scope hangs under the container that the start-up filled, not under a separate
    // one.
    EXPECT_EQ(binding.appScope->parent(), bootstrap->container());
    // Shown by the window controller as it restores the window, and once more by the start-up itself.
    EXPECT_EQ(binding.window->showCount, 2);
    EXPECT_FALSE(binding.window->focus);
    EXPECT_EQ(binding.tray->toolTip, QStringLiteral("Zel VPN - Tap to connect"));

    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("db.sqlite"))).isFile());
    EXPECT_TRUE(QFileInfo(SharedPreferences::filePathIn(dataDir())).isFile());
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("configs"))).isDir());
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("box.log"))).isFile());
    // The core service writes under its own logger name, so its success cannot be seen in the
    // bootstrap lines.
    EXPECT_TRUE(linesOf(parseFileLog(appLog()), QStringLiteral("QuorvelCoreService"))
                    .contains(QStringLiteral("I Quorvel-core setup done")));
}

TEST_F(BootstrapTest, ADamagedDatabaseIsSetAsideAndTheUserIsToldWhereItIs) {
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    QFile garbage(dataFile(QStringLiteral("db.sqlite")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed header text, so 4096 letters "z" cannot be read as a
    // database.
    garbage.write(QByteArray(4096, 'z'));
    garbage.close();

    ASSERT_TRUE(start());

    // The dialog may come up only after run() has finished, so wait for it before looking at the
    // list.
    ASSERT_TRUE(waitUntil([this] { return !binding.dialogHost->dialogs.empty(); }));
    // The end of the new name is not known beforehand, hence the pattern. Exactly one match shows
    // that the file was set aside once.
    const QStringList aside = QDir(dataDir()).entryList({QStringLiteral("db.sqlite.bad-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(describeRequest(binding.dialogHost->dialogs[0]),
              QStringLiteral("ok: Profiles could not be read | The profile database was damaged and could not be "
                             "opened. It was moved to \"") +
                  dataFile(aside.front()) + QStringLiteral("\", and the app started with an empty one."));
    QFile kept(dataFile(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The damaged file must survive byte for byte, since it may be all that is left of the user's
    // profiles.
    EXPECT_EQ(kept.readAll(), QByteArray(4096, 'z'));
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("db.sqlite"))).isFile());
}

TEST_F(BootstrapTest, TheLogFileStartsAtTheLogsRepositoryAndHoldsNoDebugLineAfterTheLoggerController) {
    QDir().mkpath(dataDir());
    QFile previous(dataFile(QStringLiteral("app.log")));
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    // This line must be gone after the start, which shows that the log file begins anew with each
    // run.
    previous.write("a line of the previous run\n");
    previous.close();
    ASSERT_TRUE(start());

    const QString text = appLog();
    const std::vector<LogLine> lines = parseFileLog(text);
    // The file opens while the logs repository step is running, so that step's first line reaches
    // only the console. The step's closing line has index 16 of the 27 expected lines, which
    // leaves 11 for the file.
    EXPECT_EQ(bootstrapLines(lines),
              freshStartLines.mid(freshStartLines.indexOf(QStringLiteral("D [logs repository] initialized in Nms"))));
    ASSERT_FALSE(lines.empty());
    // The compared text is 33 characters long, which cuts the message off just before the measured
    // time.
    EXPECT_EQ(lines.front().message.left(33), QStringLiteral("[logs repository] initialized in "));
    // The connection may log its first status after the bootstrap is done.
    const auto lastBootstrapLine =
        std::ranges::find(lines | std::views::reverse, QStringLiteral("bootstrap"), &LogLine::logger);
    // Both reversed views wrap the same vector, so their iterators can be compared. The check must
    // come before the iterator is used below.
    ASSERT_NE(lastBootstrapLine, (lines | std::views::reverse).end());
    EXPECT_TRUE(lastBootstrapLine->message.startsWith(QStringLiteral("bootstrap took [")));
    const auto debugLines = std::ranges::count(lines, QStringLiteral("D"), &LogLine::level);
    // The one debug line is the front line checked above, logged before the logger controller set
    // the level.
    EXPECT_EQ(debugLines, 1) << text.toStdString();
    const AppInfoEntity info = bootstrap->container()->read(appInfoProvider).requireValue();
    // The line helper compares just the first line of the app information, so the full text is
    // looked for in the raw file.
    EXPECT_TRUE(text.contains(QStringLiteral(" - [I] bootstrap: ") + info.format() + u'\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("previous run")));
}

// The last field is the expected outcome: with no tray to reopen the window from, it has to end up
// minimised instead of merely hidden.
struct SilentStartCase {
    const char* name;
    bool trayAvailable;
    bool minimised;
};

class SilentStartTest : public BootstrapTest, public ::testing::WithParamInterface<SilentStartCase> {};

TEST_P(SilentStartTest, LeavesTheWindowHiddenAndSaysSo) {
    binding.tray->available = GetParam().trayAvailable;
    // The setting has to be stored before the start, which decides on it while restoring the
    // window.
    writePreferences(R"({"silent_start": true})");
    ASSERT_TRUE(start());

    const QStringList lines = bootstrapLines(parseConsoleLog(console));
    const auto at = lines.indexOf(QStringLiteral("D silent start [Enabled]"));
    ASSERT_GE(at, 0) << console.toStdString();
    // The same message is expected with and without a tray. value() gives an empty string past the
    // end of the list, so a log that is too short fails the comparison instead of reading out of
    // range.
    EXPECT_EQ(lines.value(at + 1), QStringLiteral("D silent start, remain hidden accessible via tray"));
    EXPECT_EQ(lines.value(at + 2), QStringLiteral("I initializing [auto start service]"));
    // An ordinary start shows the window twice, so zero means that both places respected the
    // setting.
    EXPECT_EQ(binding.window->showCount, 0);
    EXPECT_EQ(binding.window->minimised, GetParam().minimised);
    EXPECT_NE(binding.appScope, nullptr);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores. The same goes for the other suites here.
INSTANTIATE_TEST_SUITE_P(Trays, SilentStartTest,
                         ::testing::Values(SilentStartCase{"withTray", true, false},
                                           SilentStartCase{"withoutTrayMinimises", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapTest, WithoutATrayTheStepIsLoggedAsFailedWithItsErrorAndTheStartGoesOn) {
    binding.tray->available = false;
    ASSERT_TRUE(start());

    const std::vector<LogLine> lines = parseFileLog(appLog());
    // Searches by message alone, so that the level and the logger can be checked one by one below.
    const auto failed = std::ranges::find(lines, QStringLiteral("[system tray] error initializing"), &LogLine::message);
    ASSERT_NE(failed, lines.end());
    EXPECT_EQ(failed->level, QStringLiteral("E"));
    EXPECT_EQ(failed->logger, QStringLiteral("bootstrap"));
    // The error's own text follows on a line without a log prefix, which the parser keeps with the
    // line before it.
    EXPECT_EQ(failed->continuation, QStringList{QStringLiteral("the desktop has no system tray")});
    // From here on this name means the list of lines and hides the fixture's member.
    const QStringList bootstrap = bootstrapLines(lines);
    EXPECT_EQ(bootstrap.mid(bootstrap.size() - 3), (QStringList{QStringLiteral("I initializing [system tray]"),
                                                                QStringLiteral("E [system tray] error initializing"),
                                                                QStringLiteral("I bootstrap took [Nms]")}));
    // A missing tray costs only its own step: the frame is released and the app is shown as usual.
    EXPECT_FALSE(binding.frameHeld);
    EXPECT_NE(binding.appScope, nullptr);
}

TEST_F(BootstrapTest, AFailingMigrationEndsStartUpBeforeTheWindow) {
    // The store gets a folder of its own, so that breaking it leaves the data folder usable and
    // app.log can still be read afterwards.
    const QString folder = home.filePath(QStringLiteral("preferences"));
    binding.extraOverrides.push_back(
        sharedPreferencesProvider.overrideWith([folder](Ref&) -> QCoro::Task<std::shared_ptr<SharedPreferences>> {
            // The capture belongs to the lambda object, not to the coroutine's frame. Copying it
            // before the first co_await keeps the path valid after the coroutine resumes, even if
            // the lambda is gone by then.
            const QString where = folder;
            auto store = co_await SharedPreferences::open(SharedPreferences::filePathIn(where), nullptr);
            // A file where the store's folder was: every write of the store fails from now on.
            QDir(where).removeRecursively();
            QFile blocker(where);
            blocker.open(QIODevice::WriteOnly);
            co_return store;
        }));
    EXPECT_FALSE(start());

    // The start ends before the logs repository step, yet its lines are expected in app.log all
    // the same.
    const std::vector<LogLine> lines = parseFileLog(appLog());
    const QStringList bootstrap = bootstrapLines(lines);
    ASSERT_GE(bootstrap.size(), 3);
    // The migration logs its own error first, then the step runner reports the step as failed, and
    // no later step begins.
    EXPECT_EQ(bootstrap.mid(bootstrap.size() - 3),
              (QStringList{QStringLiteral("I initializing [preferences migration]"),
                           QStringLiteral("E preferences migration failed"),
                           QStringLiteral("E [preferences migration] error initializing")}));
    const QStringList app = linesOf(lines, QStringLiteral("app"));
    // The error is also passed on once to the app logger, in the same form as an uncaught one.
    ASSERT_EQ(app.size(), 1);
    EXPECT_TRUE(app.front().startsWith(QStringLiteral("E PlatformDispatcherError: ")));
    EXPECT_TRUE(binding.frameHeld);
    EXPECT_EQ(binding.appScope, nullptr);
    EXPECT_FALSE(binding.window->initialised);
    EXPECT_EQ(binding.window->showCount, 0);
}

TEST_F(BootstrapTest, AFailingCoreSetUpIsToleratedAndItsToastFindsNoOverlayYet) {
    // The service is the real one and only its link to the core refuses, so the service's own
    // error handling is what runs here.
    binding.core = quorvelCoreServiceProvider.overrideWith(
        [](Ref& ref) { return std::make_shared<QuorvelCoreService>(ref, std::make_unique<RefusingCore>()); });
    ASSERT_TRUE(start());

    const std::vector<LogLine> lines = parseFileLog(appLog());
    // Holds the lines of all loggers together, because the test is about the order between them,
    // which bootstrapLines() would lose.
    QStringList seen;
    for (const LogLine& line : lines)
        seen << line.level + u' ' + line.logger + QStringLiteral(": ") + line.message;
    const auto core = seen.indexOf(QStringLiteral("I bootstrap: initializing [quorvel-core]"));
    ASSERT_GE(core, 0);
    // The next three lines are checked by position: the service logs the error, the toast fails
    // for want of an overlay, and the start moves on to the tray.
    EXPECT_EQ(seen.value(core + 1), QStringLiteral("E QuorvelCoreService: core refused"));
    EXPECT_EQ(seen.value(core + 2),
              QStringLiteral("W InAppNotificationController: failed to show notification, overlay may not be ready"));
    EXPECT_EQ(seen.value(core + 3), QStringLiteral("I bootstrap: initializing [system tray]"));
    // last() needs a list that is not empty, which the assertion on the core step's index has
    // already ensured.
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("I bootstrap: bootstrap took [")))
        << seen.join(u'\n').toStdString();
    EXPECT_NE(binding.appScope, nullptr);
}

// The preferences are the whole stored JSON. With "{}" no level is stored, and the default lets
// the error through but not the info line.
struct CoreLogLevelCase {
    const char* name;
    QByteArray preferences;
    bool infoLogged;
};

class CoreLogLevelTest : public BootstrapTest, public ::testing::WithParamInterface<CoreLogLevelCase> {};

// The core's log listener asks for the stored level: its info messages reach app.log only when "info" is stored.
TEST_P(CoreLogLevelTest, TheStoredLevelDecidesWhichCoreMessagesReachTheLog) {
    writePreferences(GetParam().preferences);
    ASSERT_TRUE(start());
    const auto service = bootstrap->container()->read(quorvelCoreServiceProvider);
    // Parses the file again at each call, so the polling below sees what the core has logged
    // since.
    const auto coreLines = [this] { return linesOf(parseFileLog(appLog()), QStringLiteral("QuorvelCoreService")); };
    // A start without a configuration makes the core log "starting core" (info), then its failure (error). The log
    // stream opens at the core a moment after the set-up, and a listener that reopens meanwhile drops a message in
    // flight, so start until the lines the level lets through have come.
    const QString failed = QStringLiteral("E failed to start: config path is empty");
    const QString starting = QStringLiteral("I starting core");
    // Where info is let through, both lines must have come. Otherwise the error alone is enough,
    // as the info line is not expected.
    const auto arrived = [&] {
        const QStringList lines = coreLines();
        return lines.contains(failed) && (!GetParam().infoLogged || lines.contains(starting));
    };
    // Bounded so that a line that never comes fails the test instead of hanging it: 50 attempts of
    // up to 200 ms give about 10 seconds of waiting, besides the starts themselves.
    for (int attempt = 0; attempt < 50 && !arrived(); ++attempt) {
        // The empty path makes the core fail on purpose, so the result is ignored and only the log
        // counts.
        runTask(service->start(QString(), QStringLiteral("none"), false));
        // Once the error line is in the file there is nothing left to wait for here, and further
        // attempts serve only to catch the info line.
        waitUntil([&] { return coreLines().contains(failed); }, 200ms);
    }
    ASSERT_TRUE(coreLines().contains(failed)) << appLog().toStdString();
    // The core logs the info line ahead of the error. With the error already in the file, a
    // missing info line is therefore not just late.
    EXPECT_EQ(coreLines().contains(starting), GetParam().infoLogged);
}

INSTANTIATE_TEST_SUITE_P(Levels, CoreLogLevelTest,
                         ::testing::Values(CoreLogLevelCase{"storedInfo", R"({"log-level": "info"})", true},
                                           CoreLogLevelCase{"defaultWarn", "{}", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapTest, AnUncaughtErrorAfterStartUpReachesTheAppLogger) {
    ASSERT_TRUE(start());
    // The start-up installs this hook in the binding, so it can be called only after a start.
    ASSERT_TRUE(binding.uncaughtErrorHook);
    EXPECT_TRUE(binding.uncaughtErrorHook(std::make_exception_ptr(std::runtime_error("lost")), {}));
    const QStringList app = linesOf(parseFileLog(appLog()), QStringLiteral("app"));
    // Comparing the whole list also shows that the error is logged once and that an ordinary start
    // leaves nothing under this logger.
    EXPECT_EQ(app, QStringList{QStringLiteral("E PlatformDispatcherError: lost")});
}

// The data folder holds subscription links and configurations that carry access tokens: it is the user's alone.
class DataFolderTest : public BootstrapTest, public ::testing::WithParamInterface<bool> {
protected:
    // Qt also reports what the current user may do, as separate flags. The mask keeps the nine
    // owner, group and other bits, so a file of mode 0600 compares equal to owner read and write
    // alone.
    static QFileDevice::Permissions modeOf(const QString& path) {
        return QFileInfo(path).permissions() &
               (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                QFileDevice::ExeOther);
    }

    // Makes an empty file of mode 0644. The mode is set explicitly, so the umask of the test run
    // does not matter.
    void createOpen(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther));
    }
};

// Runs once with no data folder and once with one that others can read, so both creating and
// tightening are covered.
TEST_P(DataFolderTest, IsUserOnlyAfterAStartAndAnAdd) {
    const bool existedOpen = GetParam();
    if (existedOpen) {
        ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("configs"))));
        // Mode 0755 lets other users list and enter the folders, which the start has to take back.
        for (const char* folder : {"", "configs"})
            ASSERT_TRUE(QFile::setPermissions(dataFile(QString::fromLatin1(folder)),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
        // SQLite takes an empty file for an empty database, so db.sqlite does not count as damaged
        // here. The earlier configuration checks that files from former runs are tightened too,
        // not just new ones.
        for (const char* name : {"db.sqlite", "app.log", "box.log", "configs/earlier.json"})
            createOpen(dataFile(QString::fromLatin1(name)));
    }
    ASSERT_TRUE(start());
    const auto repository = runTask(bootstrap->container()->future(profileRepositoryProvider));
    // Adding a profile writes a configuration after the start is done, so files created later are
    // checked as well.
    const auto added = runTask(repository->addLocal(QStringLiteral("vless://id@one.example:443#One")), 30s);
    ASSERT_TRUE(added) << textOf(added.error()).toStdString();

    const auto userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A folder needs the execute bit to be entered, so it ends at mode 0700, while the files end
    // at 0600.
    EXPECT_EQ(modeOf(dataDir()), userOnly | QFileDevice::ExeOwner);
    EXPECT_EQ(modeOf(dataFile(QStringLiteral("configs"))), userOnly | QFileDevice::ExeOwner);
    QStringList files{QStringLiteral("db.sqlite"), QStringLiteral("app.log"), QStringLiteral("box.log")};
    const QStringList configs = QDir(dataFile(QStringLiteral("configs"))).entryList({QStringLiteral("*.json")});
    // The added profile leaves one configuration, and earlier.json makes it two where the folder
    // existed before.
    EXPECT_EQ(configs.size(), existedOpen ? 2 : 1);
    for (const QString& config : configs)
        files << QStringLiteral("configs/") + config;
    for (const QString& name : files)
        EXPECT_EQ(modeOf(dataFile(name)), userOnly) << name.toStdString();
}

// Both functions take the folder as an argument, because the cases are built before SetUp has
// chosen a home.
struct RefusalCase {
    const char* name;
    // Readies the data folder; then the refusal the start shows for it.
    std::function<void(const QString& dataDir)> prepare;
    std::function<StartRefusal(const QString& dataDir)> refusal;

    // gtest uses this to print the case by its name. Without it a failure would show the raw bytes
    // of the struct.
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

// Makes the parent folders as needed. Without bytes it leaves an empty file, which is enough to
// block a folder of that name.
void makeDataFile(const QString& path, const QByteArray& bytes = {}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file of the current schema marked with a later version, as a newer app leaves it.
void makeNewerDatabase(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The inner scope destroys the database object before the start opens the same file.
        Db db(path);
        auto marking = db.run([](DbSession& session) {
            // One above the highest version this app knows, which is 6. The refusal texts below
            // name both numbers, so they must change together with the schema version.
            session.customStatement(SqlExpr::raw(QStringLiteral("PRAGMA user_version = 7")));
        });
        // Drives the statement to its end while the database object still exists.
        runTask(std::move(marking));
    }
    ASSERT_TRUE(QFile::exists(path));
}

class RefusedStartTest : public BootstrapTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // Every file of the data folder but the log, with its bytes.
    QMap<QString, QByteArray> files() const {
        // Looks at the top level of the folder, hidden files included, and does not descend into
        // subfolders. Side files that SQLite might leave next to the database would count as a
        // change.
        QMap<QString, QByteArray> result;
        for (const QString& name : QDir(dataDir()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(dataFile(name));
            // The log is left out because a refused start still writes its own lines there.
            if (name != QStringLiteral("app.log") && file.open(QIODevice::ReadOnly))
                result.insert(name, file.readAll());
        }
        return result;
    }
};

// A start that would fail alike every time until the user acts says why, in the user's language, and writes nothing.
TEST_P(RefusedStartTest, TellsWhyBeforeAnyWindowAndWritesNothing) {
    GetParam().prepare(dataDir());
    // Taken after the folder is readied and before the start, so any difference later comes from
    // the start.
    const QMap<QString, QByteArray> before = files();

    EXPECT_FALSE(start());

    ASSERT_TRUE(binding.refusal);
    // Compares the language, title, message and button text together, with the real folder's path
    // in the message.
    EXPECT_EQ(*binding.refusal, GetParam().refusal(dataDir()));
    const QStringList lines = bootstrapLines(parseConsoleLog(console));
    ASSERT_GE(lines.size(), 2);
    // The data folder step comes before the window controller, so a refusal here means that no
    // window was touched.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("I initializing [data folder]"),
                                                        QStringLiteral("E [data folder] error initializing")}));
    EXPECT_TRUE(binding.frameHeld);
    EXPECT_EQ(binding.appScope, nullptr);
    EXPECT_EQ(binding.window->showCount, 0);
    EXPECT_EQ(files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedStartTest,
    ::testing::Values(
        RefusalCase{"configsIsAFile",
                    [](const QString& dataDir) { makeDataFile(QDir(dataDir).filePath(QStringLiteral("configs"))); },
                    [](const QString& dataDir) {
                        // The path in the message is that of the blocking file, not of the data
                        // folder around it.
                        return StartRefusal{
                            .locale = AppLocale::en,
                            .title = QStringLiteral("The app cannot save its data"),
                            .message = QStringLiteral("The app keeps its profiles and settings in \"") +
                                       QDir(dataDir).filePath(QStringLiteral("configs")) +
                                       QStringLiteral("\" and cannot write there. Make it a folder your user can "
                                                      "write to, then start the app again."),
                            .close = QStringLiteral("Close"),
                        };
                    }},
        RefusalCase{"newerDatabase", [](const QString& dataDir) { makeNewerDatabase(Db::filePathIn(dataDir)); },
                    [](const QString& dataDir) {
                        return StartRefusal{
                            .locale = AppLocale::en,
                            .title = QStringLiteral("Profiles are from a newer version"),
                            .message = QStringLiteral("The profile database \"") + Db::filePathIn(dataDir) +
                                       QStringLiteral("\" was written by a newer version of the app (schema version "
                                                      "7; this version knows up to 6). It was left unchanged. "
                                                      "Install the newer version to go on using it."),
                            .close = QStringLiteral("Close"),
                        };
                    }},
        RefusalCase{"inTheStoredLanguage",
                    [](const QString& dataDir) {
                        // The preferences step runs before the data folder step, so the stored
                        // language is known by the time the refusal is worded.
                        makeDataFile(SharedPreferences::filePathIn(dataDir), R"({"locale": "fr"})");
                        makeNewerDatabase(Db::filePathIn(dataDir));
                    },
                    [](const QString& dataDir) {
                        return StartRefusal{
                            .locale = AppLocale::fr,
                            .title = QStringLiteral("Les profils viennent d'une version plus récente"),
                            .message = QStringLiteral("La base de données des profils \"") + Db::filePathIn(dataDir) +
                                       QStringLiteral("\" a été écrite par une version plus récente de l'application "
                                                      "(version de schéma 7 ; cette version connaît jusqu'à la 6). "
                                                      "Elle n'a pas été modifiée. Installez la version plus récente "
                                                      "pour continuer à l'utiliser."),
                            .close = QStringLiteral("Fermer"),
                        };
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// "fresh" leaves it to the start to create the folder and its files.
INSTANTIATE_TEST_SUITE_P(Folders, DataFolderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "existedOpen" : "fresh"; });

} // namespace
