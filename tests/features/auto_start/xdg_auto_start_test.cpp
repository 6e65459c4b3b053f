/*
 * Checks how auto-start is kept as a desktop entry on Linux, using a temporary folder as the
 * configuration root. The first test walks through the whole cycle of setup, enable, read back and
 * disable on real files. The parameterized suite hands file contents straight to the parser that
 * decides whether an entry starts this app. The last test makes the write impossible and expects
 * an exception.
 */
#include "features/auto_start/data/xdg_auto_start.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

TEST(XdgAutoStartTest, EnablingWritesAQuotedEntryThatReadsBackAsOnAndDisablingRemovesIt) {
    QTemporaryDir config;
    XdgAutoStart autoStart(config.path());
    // The path holds a space, a quote and a dollar sign on purpose, as these need quoting or
    // escaping in an Exec line.
    autoStart.setup(QStringLiteral("ZelnoVPN"), QStringLiteral("/home/me/My Apps/zelno\"vpn$"));
    EXPECT_EQ(autoStart.entryPath(), config.filePath(QStringLiteral("autostart/ZelnoVPN.desktop")));
    EXPECT_FALSE(runTask(autoStart.isEnabled()));

    runTask(autoStart.enable());
    QFile file(autoStart.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds two backslashes before the quote and before the dollar sign. One comes from
    // quoting the Exec argument, and the string escaping of desktop files doubles it.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("[Desktop Entry]\n"
                                                                "Type=Application\n"
                                                                "Name=ZelnoVPN\n"
                                                                "Exec=\"/home/me/My Apps/zelno\\\\\"vpn\\\\$\"\n"
                                                                "Terminal=false\n"
                                                                "X-GNOME-Autostart-enabled=true\n"));
    // Reading back has to match the escaped form just written, or an enabled entry with such a
    // path would show as off.
    EXPECT_TRUE(runTask(autoStart.isEnabled()));

    runTask(autoStart.disable());
    EXPECT_FALSE(QFile::exists(autoStart.entryPath()));
    EXPECT_FALSE(runTask(autoStart.isEnabled()));
    // Disabling again with the entry already gone must pass without an error.
    runTask(autoStart.disable());
}

struct EntryCase {
    const char* name;
    const char* file;
    bool on;
};

class XdgAutoStartEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(XdgAutoStartEntryTest, OnOnlyWhileTheEntryStartsThisAppAndIsNotSwitchedOff) {
    const QString exec = QStringLiteral("\"/opt/zelno/zelnovpn\"");
    EXPECT_EQ(XdgAutoStart::startsAtLogin(GetParam().file, exec), GetParam().on);
}

// The Exec line counts only inside the Desktop Entry group and only when it names this executable.
// Hidden=true or a false GNOME key turns a matching entry off, while Hidden=false changes nothing.
// Blanks around the key and the value are ignored, as are comment lines.
INSTANTIATE_TEST_SUITE_P(
    Files, XdgAutoStartEntryTest,
    testing::Values(
        EntryCase{"ours", "[Desktop Entry]\nType=Application\nExec=\"/opt/zelno/zelnovpn\"\n", true},
        EntryCase{"hidden", "[Desktop Entry]\nExec=\"/opt/zelno/zelnovpn\"\nHidden=true\n", false},
        EntryCase{"notHidden", "[Desktop Entry]\nExec=\"/opt/zelno/zelnovpn\"\nHidden=false\n", true},
        EntryCase{"switchedOff", "[Desktop Entry]\nExec=\"/opt/zelno/zelnovpn\"\nX-GNOME-Autostart-enabled=false\n",
                  false},
        EntryCase{"anotherExecutable", "[Desktop Entry]\nExec=\"/usr/bin/other\"\n", false},
        EntryCase{"execInAnotherGroup", "[Desktop Action x]\nExec=\"/opt/zelno/zelnovpn\"\n", false},
        EntryCase{"commentsAndBlanks", "# by hand\n\n[Desktop Entry]\n  Exec = \"/opt/zelno/zelnovpn\"  \n", true},
        EntryCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XdgAutoStartTest, AFolderThatCannotBeWrittenFailsTheSwitch) {
    QTemporaryDir config;
    // A plain file takes the name of the needed folder, so the folder cannot be created. This
    // holds even for a user whom permission bits would not stop.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutoStart autoStart(config.path());
    autoStart.setup(QStringLiteral("ZelnoVPN"), QStringLiteral("/opt/zelno/zelnovpn"));
    EXPECT_THROW(runTask(autoStart.enable()), std::runtime_error);
}

} // namespace
} // namespace zelno
