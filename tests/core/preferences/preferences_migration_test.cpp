/*
 * Checks how a stored preference file is brought to version 1, both as a whole and word by word.
 * The store tests write a JSON file, open it through the fixture, run the migration, then compare
 * the file on disk and the captured log. That order matters: the migration works on the store that
 * `open()` has loaded, so a file written later would not be seen. The table tests at the end call
 * the mapping functions directly and need neither store nor container.
 */
#include "core/preferences/preferences_migration.h"
#include "core/preferences/preferences_version1_migration.h"
#include "preferences_test_support.h"
#include "state/scheduler.h"
#include "test_support.h"

using namespace zelno;
using namespace zelno::test;

namespace {

class PreferencesMigrationTest : public PreferencesFixture {
protected:
    // Runs the migration to its end on the store of the current container, so `open()` has to come
    // first. An exception from the task leaves through `runTask`, which the failed-write test
    // relies on.
    void migrate() {
        PreferencesMigration migration(preferences());
        runTask(migration.migrate());
    }

    // The log comparisons expect a duration of exactly [0]ms, so no time may pass on the
    // migration's clock while it runs. No test here moves this scheduler forward.
    VirtualScheduler time;
};

TEST_F(PreferencesMigrationTest, VersionZeroMovesToTheNewKeysAndWords) {
    // One file covers the different fates of a key: `locale` is left alone, some keys keep their
    // name but change their word, others change name as well, and the last four have no successor
    // and must disappear.
    writeStoreFile(R"({
        "locale": "fa",
        "service-mode": "tun",
        "ipv6-mode": "prefer",
        "remote-domain-dns-strategy": "auto",
        "direct-domain-dns-strategy": "preferIpv4",
        "localDns-port": 6450,
        "execute-config-as-is": true,
        "enable-tun": true,
        "set-system-proxy": false,
        "cron_profiles_update": "2024-01-01"
    })");
    open();
    // Opening logs a line of its own, which would break the exact comparison below.
    logs->clear();

    migrate();

    // "auto" becomes an empty string under the new key; the key itself is still written. The port
    // keeps its number and changes only its name.
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({
        "locale": "fa",
        "service-mode": "vpn",
        "ipv6-mode": "prefer_ipv6",
        "remote-dns-domain-strategy": "",
        "direct-dns-domain-strategy": "prefer_ipv4",
        "direct-port": 6450,
        "preferences_version": 1
    })"));
    // The whole list is compared, so order counts, and the four keys without a successor must
    // vanish without a line. Steps are numbered from zero: step [0] is the one that leads to v1.
    EXPECT_EQ(logs->lines(),
              (QStringList{
                  u"D PreferencesMigration: migrating from v[0] to v[1]"_qs,
                  u"D PreferencesMigration: step [0](v1)"_qs,
                  u"D PreferencesVersion1Migration: changing service-mode from [tun] to [vpn]"_qs,
                  u"D PreferencesVersion1Migration: changing ipv6-mode from [prefer] to [prefer_ipv6]"_qs,
                  u"D PreferencesVersion1Migration: changing [remote-domain-dns-strategy] = [auto] to "
                  "[remote-dns-domain-strategy] = []"_qs,
                  u"D PreferencesVersion1Migration: changing [direct-domain-dns-strategy] = [preferIpv4] to "
                  "[direct-dns-domain-strategy] = [prefer_ipv4]"_qs,
                  u"D PreferencesVersion1Migration: changing [localDns-port] to [direct-port]"_qs,
                  u"D PreferencesMigration: migration took [0]ms"_qs,
              }));

    // The raw bytes are kept because parsed JSON would hide a rewrite that changed only the
    // layout. The second `open()` reads the file again, so the version found by the second run is
    // the one that was really saved.
    const QByteArray migrated = storeFileBytes();
    logs->clear();
    open();
    logs->clear();
    migrate();
    EXPECT_EQ(logs->lines(), QStringList{u"D PreferencesMigration: already using the latest version (v1)"_qs});
    EXPECT_EQ(storeFileBytes(), migrated);
}

TEST_F(PreferencesMigrationTest, AStoreWithoutOldKeysOnlyGetsItsVersion) {
    open();
    // There is no store file at this point. The version is written even though nothing was
    // converted, so a later run can stop at the version check.
    migrate();
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"preferences_version": 1})"));
}

TEST_F(PreferencesMigrationTest, AnOldValueOfAnotherKindIsDroppedWithAWarning) {
    // A number stands where text is expected and text where a number is expected. "6450" is not
    // converted, so no `direct-port` appears in the result. The valid "enable" still becomes
    // "prefer_ipv4", which shows that a bad value does not stop the rest of the step.
    writeStoreFile(R"({"service-mode": 2, "localDns-port": "6450", "ipv6-mode": "enable"})");
    open();
    logs->clear();

    migrate();

    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"ipv6-mode": "prefer_ipv4", "preferences_version": 1})"));
    EXPECT_EQ(logs->lines().filter(u"W "_qs),
              (QStringList{u"W PreferencesVersion1Migration: dropping preference [service-mode]: type 'int' is not a "
                           "subtype of type 'String'"_qs,
                           u"W PreferencesVersion1Migration: dropping preference [localDns-port]: type 'String' is "
                           "not a subtype of type 'int'"_qs}));
}

TEST_F(PreferencesMigrationTest, AFailedWriteFailsTheMigrationAndKeepsTheVersion) {
    writeStoreFile(R"({"service-mode": "tun"})");
    open();
    // Blocking comes after `open()`, so the old value is already loaded and only the writing can
    // fail.
    blockStoreFile();

    EXPECT_THROW(migrate(), std::runtime_error);
    // A store without a version counts as version 0, so with the version still unset a later run
    // starts again from the first step.
    EXPECT_EQ(preferences()->getInt(u"preferences_version"_qs), std::nullopt);
}

TEST_F(PreferencesMigrationTest, ANewerVersionRunsNoStep) {
    // Version 3 lies above the latest version 1. The start and end lines are still logged, but no
    // step runs between them, so the old word "tun" must survive unchanged.
    writeStoreFile(R"({"preferences_version": 3, "service-mode": "tun"})");
    open();
    logs->clear();

    migrate();

    EXPECT_EQ(logs->lines(), (QStringList{u"D PreferencesMigration: migrating from v[3] to v[1]"_qs,
                                          u"D PreferencesMigration: migration took [0]ms"_qs}));
    EXPECT_EQ(preferences()->getString(u"service-mode"_qs), u"tun"_qs);
}

// `before` is the complete store file, `after` the expected file without its version, and `line`
// one log line that must appear. `name` becomes part of the test name, so it has to be unique and
// made of letters, digits or underscores.
struct RewriteCase {
    const char* name;
    const char* before;
    const char* after;
    const char* line;
};

class PreferencesMigrationRewriteTest : public PreferencesMigrationTest,
                                        public testing::WithParamInterface<RewriteCase> {};

TEST_P(PreferencesMigrationRewriteTest, WritesTheNewValueAndLogsTheChangeEvenWhenItIsTheSame) {
    writeStoreFile(GetParam().before);
    open();
    logs->clear();

    migrate();

    nlohmann::json expected = nlohmann::json::parse(GetParam().after);
    // The version is added here to keep it out of the table: `{"service-mode": "proxy"}` is
    // compared as that key plus `"preferences_version": 1`.
    expected["preferences_version"] = 1;
    EXPECT_EQ(storeFile(), expected);
    // Only the presence of the line is checked, and a failure prints the whole log.
    EXPECT_TRUE(logs->lines().contains(QString::fromUtf8(GetParam().line))) << logs->lines().join(u'\n').toStdString();
}

// Unknown words are replaced by a fallback instead of being dropped: "dual" turns into
// "ipv4_only", and "fastest" into an empty strategy.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesMigrationRewriteTest,
    testing::Values(
        RewriteCase{"ServiceModeProxyStays", R"({"service-mode": "proxy"})", R"({"service-mode": "proxy"})",
                    "D PreferencesVersion1Migration: changing service-mode from [proxy] to [proxy]"},
        RewriteCase{"ServiceModeSystemProxy", R"({"service-mode": "systemProxy"})",
                    R"({"service-mode": "system-proxy"})",
                    "D PreferencesVersion1Migration: changing service-mode from [systemProxy] to [system-proxy]"},
        RewriteCase{"Ipv6ModeNewWordStays", R"({"ipv6-mode": "prefer_ipv6"})", R"({"ipv6-mode": "prefer_ipv6"})",
                    "D PreferencesVersion1Migration: changing ipv6-mode from [prefer_ipv6] to [prefer_ipv6]"},
        RewriteCase{"Ipv6ModeUnknownWord", R"({"ipv6-mode": "dual"})", R"({"ipv6-mode": "ipv4_only"})",
                    "D PreferencesVersion1Migration: changing ipv6-mode from [dual] to [ipv4_only]"},
        RewriteCase{"DirectStrategyUnknownWord", R"({"direct-domain-dns-strategy": "fastest"})",
                    R"({"direct-dns-domain-strategy": ""})",
                    "D PreferencesVersion1Migration: changing [direct-domain-dns-strategy] = [fastest] to "
                    "[direct-dns-domain-strategy] = []"},
        RewriteCase{"RemoteStrategyCamelCase", R"({"remote-domain-dns-strategy": "ipv6Only"})",
                    R"({"remote-dns-domain-strategy": "ipv6_only"})",
                    "D PreferencesVersion1Migration: changing [remote-domain-dns-strategy] = [ipv6Only] to "
                    "[remote-dns-domain-strategy] = [ipv6_only]"}),
    [](const auto& info) { return std::string(info.param.name); });

using Table = std::vector<std::pair<const char*, const char*>>;

// The first three words are already current and must map to themselves; the others are old
// spellings.
TEST(PreferencesVersion1MigrationTables, ServiceMode) {
    for (const auto& [old, migrated] : Table{{"proxy", "proxy"},
                                             {"system-proxy", "system-proxy"},
                                             {"vpn", "vpn"},
                                             {"systemProxy", "system-proxy"},
                                             {"tun", "vpn"},
                                             {"tproxy", "system-proxy"}})
        EXPECT_EQ(PreferencesVersion1Migration::migratedServiceMode(QString::fromLatin1(old)),
                  QString::fromLatin1(migrated));
}

// "dual" belongs to neither the old nor the new words and shares its result with "disable".
TEST(PreferencesVersion1MigrationTables, Ipv6Mode) {
    for (const auto& [old, migrated] : Table{{"ipv4_only", "ipv4_only"},
                                             {"prefer_ipv4", "prefer_ipv4"},
                                             {"prefer_ipv6", "prefer_ipv6"},
                                             {"ipv6_only", "ipv6_only"},
                                             {"disable", "ipv4_only"},
                                             {"enable", "prefer_ipv4"},
                                             {"prefer", "prefer_ipv6"},
                                             {"only", "ipv6_only"},
                                             {"dual", "ipv4_only"}})
        EXPECT_EQ(PreferencesVersion1Migration::migratedIpv6Mode(QString::fromLatin1(old)),
                  QString::fromLatin1(migrated));
}

// "auto" and the unknown "fastest" both give an empty string, so the two can't be told apart after
// the migration.
TEST(PreferencesVersion1MigrationTables, DomainStrategy) {
    for (const auto& [old, migrated] : Table{{"ipv4_only", "ipv4_only"},
                                             {"prefer_ipv4", "prefer_ipv4"},
                                             {"prefer_ipv6", "prefer_ipv6"},
                                             {"ipv6_only", "ipv6_only"},
                                             {"auto", ""},
                                             {"preferIpv6", "prefer_ipv6"},
                                             {"preferIpv4", "prefer_ipv4"},
                                             {"ipv4Only", "ipv4_only"},
                                             {"ipv6Only", "ipv6_only"},
                                             {"fastest", ""}})
        EXPECT_EQ(PreferencesVersion1Migration::migratedDomainStrategy(QString::fromLatin1(old)),
                  QString::fromLatin1(migrated));
}

} // namespace
