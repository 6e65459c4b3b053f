#include "app_home.h"
#include "log_lines.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace std::chrono_literals;

namespace {

// Only catches a hang: an app built with the sanitizers on a loaded machine has taken over 30 s to draw.
constexpr auto kAppStartLimit = 90s;

// The built app, started the way the desktop starts it, with a home of its own and no display.
class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        home.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void start() { ASSERT_TRUE(home.start(app, QStringLiteral(ZELNO_APP_BINARY))); }

    // Standard output up to now.
    QString output() {
        console += QString::fromUtf8(app.readAllStandardOutput());
        return console;
    }

    QString dataFile(const QString& name) const { return home.filePath(QStringLiteral("data/ZelnoVPN/") + name); }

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
    EXPECT_GT(console.indexOf(QStringLiteral("first frame")), console.indexOf(QStringLiteral("bootstrap took [")));

    QFile log(dataFile(QStringLiteral("app.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList written = linesOf(parseFileLog(QString::fromUtf8(log.readAll())), QStringLiteral("bootstrap"));
    ASSERT_GE(written.size(), 3);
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
    EXPECT_EQ(app.state(), QProcess::Running);
}

TEST_F(AppProcessTest, ATerminationSignalEndsTheAppThroughItsExitPath) {
    start();
    ASSERT_TRUE(waitUntil([&] { return output().contains(QStringLiteral("first frame\n")); }, kAppStartLimit))
        << console.toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(30000));
    output();

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_FALSE(console.contains(QStringLiteral("error exiting")));
    EXPECT_TRUE(QFileInfo(dataFile(QStringLiteral("shared_preferences.json"))).isFile());
}

TEST_F(AppProcessTest, AFailedRequiredStepEndsTheProcessInsteadOfLeavingItUnreachable) {
    // The data folder's parent is a file: the directories cannot be created.
    QFile blocker(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start();
    ASSERT_TRUE(app.waitForFinished(30000));
    output();

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    const std::vector<LogLine> lines = parseConsoleLog(console);
    EXPECT_EQ(linesOf(lines, QStringLiteral("bootstrap")),
              (QStringList{QStringLiteral("I initializing [directories]"),
                           QStringLiteral("E [directories] error initializing")}));
    const QStringList app = linesOf(lines, QStringLiteral("app"));
    ASSERT_EQ(app.size(), 1);
    EXPECT_TRUE(app.front().startsWith(QStringLiteral("E PlatformDispatcherError: ")));
    EXPECT_FALSE(console.contains(QStringLiteral("first frame")));
}

} // namespace
