/*
 * Checks the texts made from an AppInfoEntity, the entity that appInfoProvider builds for the
 * running program, and how a build key becomes a Release. The provider depends on
 * environmentProvider, which has to be overridden in the container before the information can be
 * read.
 */
#include "core/app_info/app_info.h"
#include "test_support.h"

#include <QSysInfo>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;

namespace {

// Fixed values that differ from those of the real build, so the expected texts do not change with
// a new version or another system.
AppInfoEntity sample(Environment environment) {
    return AppInfoEntity{
        .name = QStringLiteral("ZelnoVPN"),
        .version = QStringLiteral("2.1.0"),
        .buildNumber = QStringLiteral("42"),
        .release = Release::general,
        .operatingSystem = QStringLiteral("windows"),
        .operatingSystemVersion = QStringLiteral("10.0.19045"),
        .environment = environment,
    };
}

TEST(AppInfoEntityTest, Texts) {
    const AppInfoEntity dev = sample(Environment::dev);
    EXPECT_EQ(dev.userAgent(), QStringLiteral("ZelnoVPN/2.1.0 (windows) like ClashMeta v2ray sing-box"));
    EXPECT_EQ(dev.format(), QStringLiteral("ZelnoVPN v2.1.0 (42) [dev]\ngeneral release\nwindows [10.0.19045]"));
    EXPECT_EQ(dev.presentVersion(), QStringLiteral("2.1.0 dev"));
    // Only the dev text carries the environment; for prod the version stands alone.
    EXPECT_EQ(sample(Environment::prod).presentVersion(), QStringLiteral("2.1.0"));
    EXPECT_EQ(textOf(dev), QStringLiteral("AppInfoEntity(name: ZelnoVPN, version: 2.1.0, buildNumber: 42, release: "
                                          "Release.general, operatingSystem: windows, operatingSystemVersion: "
                                          "10.0.19045, environment: Environment.dev)"));
}

TEST(AppInfoTest, DescribesThisBuildOnTheRunningSystem) {
    ProviderContainer container({environmentProvider.overrideWithValue(Environment::dev)});

    const AppInfoEntity info = runTask(container.future(appInfoProvider));

    // Name, version and build number are those of this build and have to be changed here with
    // them. The system version is asked from Qt, since it depends on the machine that runs the
    // test.
    EXPECT_EQ(info, (AppInfoEntity{.name = QStringLiteral("ZelnoVPN"),
                                   .version = QStringLiteral("2.5.7"),
                                   .buildNumber = QStringLiteral("20507"),
                                   .release = Release::general,
                                   .operatingSystem = QStringLiteral("linux"),
                                   .operatingSystemVersion = QSysInfo::prettyProductName(),
                                   .environment = Environment::dev}));
    EXPECT_EQ(info.userAgent(), QStringLiteral("ZelnoVPN/2.5.7 (linux) like ClashMeta v2ray sing-box"));
}

TEST(AppInfoTest, NeedsTheEnvironmentOverridden) {
    ProviderContainer container;

    try {
        runTask(container.future(appInfoProvider));
        // Reached only if no exception came. FAIL records the failure and returns without
        // throwing, so the catch below cannot swallow it.
        FAIL() << "built without an environment";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "override environmentProvider");
    }
}

TEST(ReleaseTest, ComesFromTheBuildKey) {
    // An empty or unknown key, such as "fdroid", falls back to general.
    EXPECT_EQ(releaseFromKey(QString()), Release::general);
    EXPECT_EQ(releaseFromKey(QStringLiteral("google-play")), Release::googlePlay);
    EXPECT_EQ(releaseFromKey(QStringLiteral("fdroid")), Release::general);
    EXPECT_EQ(readRelease(), Release::general);
}

} // namespace
