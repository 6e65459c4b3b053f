/*
 * Compares the fixed strings and decisions that make the app start with Windows against literal
 * expectations. One test checks the registry keys, the values written to them and the path of the
 * startup shortcut. Two parameterized suites then feed plain values to the packaged-install check
 * and to the check that tells whether auto-start is on. That second check weighs a Run value and
 * an approval value together, both optional, against the executable path shared by the tests.
 */
#include "features/auto_start/model/windows_auto_start_values.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

// The space in the folder name matters: a Run entry is a command line, so the path has to stand in
// quotes to stay one argument.
const QString exe = QStringLiteral("C:\\Program Files\\Zelno VPN\\ZelnoVPN.exe");

TEST(WindowsAutoStartValuesTest, KeysValuesAndTheStartupShortcut) {
    EXPECT_EQ(WindowsAutoStartValues::runKey, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
    EXPECT_EQ(WindowsAutoStartValues::approvedKey,
              QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"));
    EXPECT_EQ(WindowsAutoStartValues::runValue(exe), u'"' + exe + u'"');
    EXPECT_EQ(WindowsAutoStartValues::approvedValue(), QByteArray::fromHex("020000000000000000000000"));
    EXPECT_EQ(WindowsAutoStartValues::startupShortcutPath(QStringLiteral("C:\\Users\\me\\AppData\\Roaming"),
                                                          QStringLiteral("ZelnoVPN")),
              QStringLiteral("C:\\Users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\"
                             "ZelnoVPN.lnk"));
}

struct PackagedCase {
    const char* name;
    const char* path;
    bool packaged;
};

class PackagedInstallTest : public testing::TestWithParam<PackagedCase> {};

TEST_P(PackagedInstallTest, OnlyThePackagedAppUnderWindowsAppsUsesTheShortcut) {
    EXPECT_EQ(WindowsAutoStartValues::isPackagedInstall(QString::fromUtf8(GetParam().path)), GetParam().packaged);
}

// Both parts of the path have to fit. Another app's package under WindowsApps is refused, and so
// is a folder that carries this app's package name outside WindowsApps.
INSTANTIATE_TEST_SUITE_P(
    Paths, PackagedInstallTest,
    testing::Values(PackagedCase{"packaged", "C:\\Program Files\\WindowsApps\\Zelno.ZelnoVPN_2.5.7_x64\\app.exe", true},
                    PackagedCase{"otherPackage", "C:\\Program Files\\WindowsApps\\Other.App_1.0\\app.exe", false},
                    PackagedCase{"installed", "C:\\Program Files\\Zelno.ZelnoVPN\\app.exe", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    std::optional<QString> run;
    std::optional<QByteArray> approved;
    bool on;
};

class AutoStartStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(AutoStartStatusTest, OnWhileRunStartsThisAppAndTheApprovalIsNotOdd) {
    EXPECT_EQ(WindowsAutoStartValues::isEnabled(GetParam().run, exe, GetParam().approved), GetParam().on);
}

// A missing approval leaves the Run entry in force. The single byte 03 is odd too, as in
// oddApproval, yet counts as on because the value is too short to be read as a refusal. A Run
// entry holding the bare path without quotes still counts as this app, while one naming another
// executable does not.
INSTANTIATE_TEST_SUITE_P(
    Values, AutoStartStatusTest,
    testing::Values(StatusCase{"approved", u'"' + exe + u'"', QByteArray::fromHex("020000000000000000000000"), true},
                    StatusCase{"noApproval", u'"' + exe + u'"', std::nullopt, true},
                    StatusCase{"shortApproval", u'"' + exe + u'"', QByteArray::fromHex("03"), true},
                    StatusCase{"oddApproval", u'"' + exe + u'"', QByteArray::fromHex("030000000000000000000000"),
                               false},
                    StatusCase{"unquotedEarlierEntry", exe, std::nullopt, true},
                    StatusCase{"noRun", std::nullopt, std::nullopt, false},
                    StatusCase{"otherExecutable", QStringLiteral("\"C:\\other.exe\""), std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
