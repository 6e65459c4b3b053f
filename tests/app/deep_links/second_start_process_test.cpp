#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace std::chrono_literals;

namespace {

// The built app on an X server of its own (Xvfb), with a home of its own.
class SecondStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        display.setProgram(QStringLiteral("Xvfb"));
        display.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        display.start();
        ASSERT_TRUE(display.waitForStarted()) << "Xvfb is missing: scripts/install-deps installs it";
        QByteArray number;
        ASSERT_TRUE(waitUntil(
            [&] {
                number += display.readAllStandardOutput();
                return number.contains('\n');
            },
            10s));
        environment.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("ZELNO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ZELNO_REPORT_DIALOGS"), QStringLiteral("1"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    void TearDown() override {
        for (QProcess* process : {&first, &second}) {
            process->kill();
            process->waitForFinished();
        }
        display.terminate();
        display.waitForFinished();
    }

    void startFirst() {
        start(first, {});
        ASSERT_TRUE(waitForFirst(QStringLiteral("first frame\n"), 30s)) << console.toStdString();
    }

    // Whether the first start's standard output shows `text` within `limit`.
    bool waitForFirst(const QString& text, Millis limit) {
        return waitUntil(
            [&] {
                console += QString::fromUtf8(first.readAllStandardOutput());
                return console.contains(text);
            },
            limit);
    }

    void start(QProcess& process, const QStringList& arguments) {
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(ZELNO_APP_BINARY));
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir home;
    QProcess display;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess first;
    QProcess second;
    QString console;
};

TEST_F(SecondStartTest, ASecondStartHandsItsLinkOverAndEndsWithinTwoSecondsAndTheFirstAsksToAddIt) {
    // Past the intro, which would otherwise hold the link until it is completed.
    QDir(home.path()).mkpath(QStringLiteral("data/ZelnoVPN"));
    QFile store(home.filePath(QStringLiteral("data/ZelnoVPN/shared_preferences.json")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(R"({"preferences_version":1,"intro_completed":true})");
    store.close();
    startFirst();
    QElapsedTimer clock;
    clock.start();
    start(second, {QStringLiteral("zelno://import/http://127.0.0.1:8000/sub")});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The question names the subscription's server, not the link's "import".
    ASSERT_TRUE(waitForFirst(QStringLiteral("dialog: Add profile?"), 10s)) << console.toStdString();
    const QString shown = console.mid(console.indexOf(QStringLiteral("dialog: Add profile?"))).section(u'\n', 0, 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("\"import\""))) << shown.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SecondStartTest, AKilledFirstStartLeavesNothingThatStopsTheNext) {
    startFirst();
    first.kill();
    first.waitForFinished();
    console.clear();
    startFirst();
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
