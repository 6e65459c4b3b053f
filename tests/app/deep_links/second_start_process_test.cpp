#include "app_home.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace std::chrono_literals;

namespace {

// Only catches a hang: an app built with the sanitizers on a loaded machine has taken over 30 s to draw.
constexpr auto kFirstStartLimit = 90s;

// The built app on an X server of its own (Xvfb), with a home of its own.
class SecondStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const auto shown = display.start();
        ASSERT_TRUE(shown) << shown.error().toStdString();
        home.environment.insert(QStringLiteral("DISPLAY"), *shown);
        home.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        home.environment.insert(QStringLiteral("ZELNO_REPORT_DIALOGS"), QStringLiteral("1"));
    }

    void TearDown() override {
        for (QProcess* process : {&first, &second}) {
            process->kill();
            process->waitForFinished();
        }
    }

    void startFirst() {
        start(first, {});
        ASSERT_TRUE(waitForFirst(QStringLiteral("first frame\n"), kFirstStartLimit)) << console.toStdString();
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
        ASSERT_TRUE(home.start(process, QStringLiteral(ZELNO_APP_BINARY), arguments));
    }

    // Declared first so that it ends last, after the apps shown on it.
    VirtualDisplay display;
    AppHome home;
    QProcess first;
    QProcess second;
    QString console;
};

// How long the hand-over takes is measured by bench/second_start_bench.py; the deadline here only catches a hang.
TEST_F(SecondStartTest, ASecondStartHandsItsLinkOverAndEndsAndTheFirstAsksToAddIt) {
    // Past the intro, which would otherwise hold the link until it is completed.
    QDir(home.path()).mkpath(QStringLiteral("data/ZelnoVPN"));
    QFile store(home.filePath(QStringLiteral("data/ZelnoVPN/shared_preferences.json")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(R"({"preferences_version":1,"intro_completed":true})");
    store.close();
    startFirst();
    start(second, {QStringLiteral("zelno://import/http://127.0.0.1:8000/sub")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The question names the subscription's server, not the link's "import".
    ASSERT_TRUE(waitForFirst(QStringLiteral("dialog: Add profile?"), kFirstStartLimit)) << console.toStdString();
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

struct ColdStartCase {
    const char* name;
    bool introCompleted;
    const char* link;
    // The line the app prints once it has acted on the link.
    const char* shown;
};

// The app started by a link while no instance runs, as a browser starts it.
class ColdStartLinkTest : public SecondStartTest, public ::testing::WithParamInterface<ColdStartCase> {};

TEST_P(ColdStartLinkTest, TheLinkOfAColdStartIsActedOn) {
    const ColdStartCase& c = GetParam();
    QDir(home.path()).mkpath(QStringLiteral("data/ZelnoVPN"));
    QFile store(home.filePath(QStringLiteral("data/ZelnoVPN/shared_preferences.json")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArrayLiteral(R"({"preferences_version":1,"intro_completed":)") +
                (c.introCompleted ? "true}" : "false}"));
    store.close();
    home.environment.insert(QStringLiteral("ZELNO_REPORT_ROUTES"), QStringLiteral("1"));

    start(first, {QString::fromUtf8(c.link)});

    EXPECT_TRUE(waitForFirst(QString::fromUtf8(c.shown) + u'\n', kFirstStartLimit)) << console.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ColdStartLinkTest,
    ::testing::Values(
        ColdStartCase{"ImportAsksToAddTheProfile", true, "zelno://import/http://127.0.0.1:8000/sub",
                      "dialog: Add profile? | An external link from \"127.0.0.1\" is requesting to add a new profile. "
                      "Do you want to import it?"},
        // The intro keeps the link for the question that follows it.
        ColdStartCase{"ImportBeforeTheIntroGoesToTheIntroWithTheLink", false,
                      "zelno://import/http://127.0.0.1:8000/sub",
                      "route: /intro?url=zelno%3A%2F%2Fimport%2Fhttp%3A%2F%2F127.0.0.1%3A8000%2Fsub"},
        ColdStartCase{"APageRouteOpensThePage", true, "zelno:///settings", "route: /settings"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
