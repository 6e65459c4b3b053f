/*
 * Runs the built app as a child process and judges it from outside, by its standard output, the
 * files in its data folder and its exit status. A test readies the home and the environment first,
 * since the process takes them as they are when it starts, then calls start() and polls output()
 * until an expected line appears or a limit passes. Starts that should succeed wait for the first
 * frame. Starts that should be refused wait for a printed dialog line, then ask the process to end
 * and expect exit code 1.
 */
#include "app_home.h"
#include "core/db/db.h"
#include "log_lines.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zelno;
using namespace zelno::test;
using namespace std::chrono_literals;

namespace {

// Only catches a hang: an app built with the sanitizers on a loaded machine has taken over 30 s to draw.
constexpr auto kAppStartLimit = 90s;

// The built app, started the way the desktop starts it, with a home of its own and no display.
class AppProcessTest : public ::testing::Test {
protected:
    // The offscreen platform lets the app create and draw its windows without a display server.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        home.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // ASSERT_TRUE returns from this helper alone, so after a failed start the calling test still
    // goes on to its wait.
    void start() { ASSERT_TRUE(home.start(app, QStringLiteral(ZELNO_APP_BINARY))); }

    // Standard output up to now.
    QString output() {
        // Reading hands over each piece of output once, so the pieces are gathered in `console`.
        // Call this again after the process has finished, or its last lines are missing from
        // `console`.
        console += QString::fromUtf8(app.readAllStandardOutput());
        return console;
    }

    QString dataFile(const QString& name) const { return home.filePath(QStringLiteral("data/ZelnoVPN/") + name); }

    // The home is declared before the process and so destroyed after it: QProcess kills a process
    // still running in its destructor, before the folder it works in goes away.
    AppHome home;
    QProcess app;
    QString console;
};

TEST_F(AppProcessTest, StartsDrawsItsFirstFrameAfterTheLastStepAndLeavesItsFilesBehind) {
    start();
    ASSERT_TRUE(waitUntil([&] { return output().contains(QStringLiteral("first frame\n")); }, kAppStartLimit))
        << console.toStdString();

    const QStringList shown = linesOf(parseConsoleLog(console), QStringLiteral("bootstrap"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("I bootstrap took [Nms]"));
    // The wait above has made sure that the first frame is in the output, so this compares real
    // positions.
    EXPECT_GT(console.indexOf(QStringLiteral("first frame")), console.indexOf(QStringLiteral("bootstrap took [")));

    QFile log(dataFile(QStringLiteral("app.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList written = linesOf(parseFileLog(QString::fromUtf8(log.readAll())), QStringLiteral("bootstrap"));
    ASSERT_GE(written.size(), 3);
    // The app info's own text is not compared, only that a line stands in third place. The rest
    // must match in full and in order, so a step added, dropped or moved fails here.
    written[2] = QStringLiteral("I <app info>");
    // No display here, so no tray: that step fails and is tolerated.
    EXPECT_EQ(written, (QStringList{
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
                           QStringLiteral("E [system tray] error initializing"),
                           QStringLiteral("I bootstrap took [Nms]"),
                       }));
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("db.sqlite"))).isFile());
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("shared_preferences.json"))).isFile());
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("configs"))).isDir());
    // Drawing the first frame does not end the app; the fixture's destructor stops it.
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(AppProcessTest, ATerminationSignalEndsTheAppThroughItsExitPath) {
    start();
    ASSERT_TRUE(waitUntil([&] { return output().contains(QStringLiteral("first frame\n")); }, kAppStartLimit))
        << console.toStdString();
    // On Unix this sends SIGTERM, which would kill a process that does not handle it; the normal
    // exit and code 0 below show that the app ended by itself.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(60000));
    // Fetches what was printed on the way out, where an exit error would show.
    output();

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(console.contains(QStringLiteral("error exiting")));
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("shared_preferences.json"))).isFile());
}

TEST_F(AppProcessTest, AFailedRequiredStepEndsTheProcessInsteadOfLeavingItUnreachable) {
    // A folder where the database file belongs: SQLite cannot open it.
    ASSERT_TRUE(QDir().mkpath(dataFile(QStringLiteral("db.sqlite"))));
    home.environment.insert(QStringLiteral("ZELNO_REPORT_DIALOGS"), QStringLiteral("1"));
    // The dialog is compared word for word, so the locale must not depend on the machine.
    home.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    start();
    const QString dialog = QStringLiteral("dialog: Profiles could not be opened | There is a folder at \"") +
                           dataFile(QStringLiteral("db.sqlite")) +
                           QStringLiteral("\", where the app keeps its profile database. Move that folder away, then "
                                          "start the app again.\n");
    // The printed line holds the window's title, a bar and its text. It must appear before the
    // process is told to end, as the app waits in that window.
    ASSERT_TRUE(waitUntil([&] { return output().contains(dialog); }, 30s)) << console.toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(60000));
    output();

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    // Code 1 with a normal exit tells a refused start from a crash.
    EXPECT_EQ(app.exitCode(), 1);
    const std::vector<LogLine> lines = parseConsoleLog(console);
    const QStringList steps = linesOf(lines, QStringLiteral("bootstrap"));
    ASSERT_GE(steps.size(), 2);
    // The last two lines show that the start stopped at the failed step and began no later one.
    EXPECT_EQ(steps.mid(steps.size() - 2), (QStringList{QStringLiteral("I initializing [profile repository]"),
                                                        QStringLiteral("E [profile repository] error initializing")}));
    // From here on `app` is the list of log lines and hides the fixture's process, whose exit has
    // been checked above.
    const QStringList app = linesOf(lines, QStringLiteral("app"));
    ASSERT_EQ(app.size(), 1);
    EXPECT_TRUE(app.front().startsWith(QStringLiteral("E PlatformDispatcherError: ")));
    EXPECT_FALSE(console.contains(QStringLiteral("first frame")));
}

TEST_F(AppProcessTest, ADatabaseAnotherProgramHoldsLockedIsNamedInAWindow) {
    const QString path = dataFile(QStringLiteral("db.sqlite"));
    ASSERT_TRUE(QDir().mkpath(dataFile({})));
    {
        // The block ends the Db's life before the plain SQLite connection below asks for its
        // exclusive lock, which a connection still at work on the file could prevent.
        Db db(path);
        auto creating = db.run([](DbSession& session) { return session.setAsideFile(); });
        runTask(std::move(creating));
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    // Runs when the test leaves, also by a failed assertion. Until then the open connection keeps
    // the lock, so the app meets it for its whole run.
    const auto release = qScopeGuard([holder] { sqlite3_close(holder); });
    // EXCLUSIVE takes the lock at once; a plain BEGIN would take none until the first statement
    // that needs one.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    home.environment.insert(QStringLiteral("ZELNO_REPORT_DIALOGS"), QStringLiteral("1"));
    home.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    start();

    const QString dialog = QStringLiteral("dialog: Profiles could not be opened | The profile database \"") + path +
                           QStringLiteral("\" is locked by another program. Close that program, then start the app "
                                          "again.\n");
    ASSERT_TRUE(waitUntil([&] { return output().contains(dialog); }, 30s)) << console.toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitCode(), 1);
}

TEST_F(AppProcessTest, AChainProfileWhoseStoredOverrideCannotBeReadIsPassedOverAndTheAppStarts) {
    const QString id = QStringLiteral("0b3c1a52-5d0e-4f4e-9a3a-2d1b6c7e8f90");
    ASSERT_TRUE(QDir().mkpath(dataFile({})));
    {
        Db db(dataFile(QStringLiteral("db.sqlite")));
        // The override is well-formed JSON, but gives enableWarp the text "yes", and it is this
        // value that should make the profile unreadable. The id is captured by value, so the task
        // holds its own copy.
        auto inserting = db.run([id](DbSession& session) {
            session.customStatement(SqlExpr::raw(
                QStringLiteral("INSERT INTO profile_entries (id, type, active, name, last_update, user_override) "
                               "VALUES (?, 'local', 1, 'Broken', '2024-01-01T00:00:00.000Z', ?)"),
                {id, QStringLiteral(R"({"version":1,"enableWarp":"yes"})")}));
        });
        runTask(std::move(inserting));
    }
    QFile preferences(dataFile(QStringLiteral("shared_preferences.json")));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    // Names the inserted profile as the extra security one, so that the start has a reason to read
    // it.
    preferences.write(R"({"extra-security-profile-id":")" + id.toUtf8() + R"("})");
    // Closing writes out the buffered text before the app opens the file.
    preferences.close();
    start();

    ASSERT_TRUE(waitUntil([&] { return output().contains(QStringLiteral("first frame\n")); }, kAppStartLimit))
        << console.toStdString();
    const QStringList chain = linesOf(parseConsoleLog(console), QStringLiteral("ChainProfileNotifier"));
    // The first frame alone would not prove that the profile was met; the warning with its id
    // does.
    EXPECT_TRUE(
        chain.contains(QStringLiteral("W the chain profile [") + id + QStringLiteral("] cannot be read, passed over")))
        << chain.join(u'\n').toStdString();
}

// One way to make the start fail. Both parts are functions of the home because its path is known
// only once the test runs, and the dialog names that path.
struct RefusedProcessCase {
    const char* name;
    // Readies the home; then the dialog line the start prints.
    std::function<void(const AppHome& home)> prepare;
    std::function<QString(const AppHome& home)> dialog;

    // Lets GoogleTest print the case's name in its messages instead of the struct's bytes.
    friend void PrintTo(const RefusedProcessCase& c, std::ostream* os) { *os << c.name; }
};

// Gives the same path as the fixture's dataFile(), for the cases' functions, which get a home and
// no fixture.
QString dataPath(const AppHome& home, const QString& name) {
    return home.filePath(QStringLiteral("data/ZelnoVPN/") + name);
}

// Leaves an empty file at `path`, making the folders above it. Put where the app expects a folder,
// it blocks that folder from being made.
void makeHomeFile(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// `folder` is quoted as given, so callers pass it without a closing slash.
QString unwritableDialog(const QString& folder) {
    return QStringLiteral("dialog: The app cannot save its data | The app keeps its profiles and settings in \"") +
           folder +
           QStringLiteral("\" and cannot write there. Make it a folder your user can write to, then start the app "
                          "again.\n");
}

class RefusedProcessTest : public AppProcessTest, public ::testing::WithParamInterface<RefusedProcessCase> {
protected:
    // A file that is absent or cannot be opened gives an empty array, so a case without a database
    // compares equal before and after.
    QByteArray database() const {
        QFile file(dataFile(QStringLiteral("db.sqlite")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// No window could show the failure yet: a window of its own names what is wrong, and the app ends once it is closed.
TEST_P(RefusedProcessTest, ShowsWhyInAWindowOfItsOwnAndEndsWhenItCloses) {
    // Runs before the database is read, so that the bytes kept for comparison include what the
    // case itself wrote.
    GetParam().prepare(home);
    const QByteArray databaseBefore = database();
    home.environment.insert(QStringLiteral("ZELNO_REPORT_DIALOGS"), QStringLiteral("1"));
    // The device's language before the preferences are read.
    home.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    start();
    ASSERT_TRUE(waitUntil([&] { return output().contains(QStringLiteral("dialog: ")); }, 30s)) << console.toStdString();
    // The first wait allows for a slow start and takes any dialog; this short one checks the
    // words, so a wrong dialog fails within seconds and the output is shown.
    ASSERT_TRUE(waitUntil([&] { return output().contains(GetParam().dialog(home)); }, 5s)) << console.toStdString();
    // The app must stay until its window is closed, or the user could not read the message.
    EXPECT_EQ(app.state(), QProcess::Running);

    // A session's end closes it like its button.
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(60000));
    output();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_FALSE(console.contains(QStringLiteral("first frame")));
    // A refused start must leave the profiles byte for byte as they were.
    EXPECT_EQ(database(), databaseBefore);
}

// The cases put a file where the parent of the app's folder belongs, a file where the configs
// folder belongs, and a database with too high a schema version. The last argument names each test
// after its case, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedProcessTest,
    ::testing::Values(
        RefusedProcessCase{"dataFolderUnderAFile",
                           [](const AppHome& home) { makeHomeFile(home.filePath(QStringLiteral("data"))); },
                           [](const AppHome& home) { return unwritableDialog(dataPath(home, {}).chopped(1)); }},
        RefusedProcessCase{
            "configsIsAFile", [](const AppHome& home) { makeHomeFile(dataPath(home, QStringLiteral("configs"))); },
            [](const AppHome& home) { return unwritableDialog(dataPath(home, QStringLiteral("configs"))); }},
        RefusedProcessCase{
            "newerDatabase",
            [](const AppHome& home) {
                ASSERT_TRUE(QDir().mkpath(dataPath(home, {})));
                Db db(dataPath(home, QStringLiteral("db.sqlite")));
                auto marking = db.run([](DbSession& session) {
                    // SQLite keeps this number in the file's header. 9 lies above the 6 that the
                    // expected dialog gives as the highest known version.
                    session.customStatement(SqlExpr::raw(QStringLiteral("PRAGMA user_version = 9")));
                });
                // Finishes the write before the Db goes at the end of this function, ahead of the
                // app's start.
                runTask(std::move(marking));
            },
            [](const AppHome& home) {
                return QStringLiteral("dialog: Profiles are from a newer version | The profile database \"") +
                       dataPath(home, QStringLiteral("db.sqlite")) +
                       QStringLiteral("\" was written by a newer version of the app (schema version 9; this version "
                                      "knows up to 6). It was left unchanged. Install the newer version to go on "
                                      "using it.\n");
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// Permissions stop a user who is not an administrator: the folder above the app's, read-only, lets it make nothing.
// (The app's own folder is made the user's alone at every start, which gives its owner write access back.)
TEST_F(AppProcessTest, AFolderInAReadOnlyParentIsNamed) {
    const QString parent = home.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(parent));
    // The owner may list and enter the folder but create nothing in it.
    ASSERT_TRUE(QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Gives write access back however the test ends, also when skipped, so that the home can be
    // removed afterwards.
    const auto restore = qScopeGuard([&parent] {
        QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    // Tries the permissions out instead of asking who the user is: if a file can be made here, the
    // app could make its folder too and no dialog would come.
    QFile attempt(QDir(parent).filePath(QStringLiteral("attempt")));
    if (attempt.open(QIODevice::WriteOnly)) {
        attempt.remove();
        GTEST_SKIP() << "this user writes past the folder's permissions (an administrator)";
    }
    home.environment.insert(QStringLiteral("ZELNO_REPORT_DIALOGS"), QStringLiteral("1"));
    home.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    start();
    // The dialog should name the app's own folder, not the read-only parent. An empty name leaves
    // a closing slash, which is cut off.
    const QString dialog = unwritableDialog(dataFile({}).chopped(1));
    ASSERT_TRUE(waitUntil([&] { return output().contains(dialog); }, 30s)) << console.toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.exitCode(), 1);
}

} // namespace
