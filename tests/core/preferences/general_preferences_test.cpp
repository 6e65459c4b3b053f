/*
 * Checks the general preferences from both ends: what each provider reads from an empty or
 * prepared store file, and what an update writes back. Values of different types are turned into
 * text by one helper, so that tables of keys and strings can drive the tests. A prepared file has
 * to be written before open(), and the container is used after it. Further tests cover number
 * formatting, the catalogue texts of the closing actions and the debug mode switch.
 */
#include "core/localization/translations.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "preferences_test_support.h"
#include "test_support.h"

#include <functional>
#include <map>

using namespace zelno;
using namespace zelno::test;

namespace {

class GeneralPreferencesTest : public PreferencesFixture {
protected:
    // Each general preference read through its provider, as its text form.
    QString readAsText(const QString& key) {
        // Erasing the value types behind functions that return text lets one table serve them all.
        // A new preference needs an entry here before the tables below can name it, since at()
        // throws std::out_of_range for an unknown key.
        const std::map<QString, std::function<QString(ProviderContainer&)>> readers{
            {u"intro_completed"_qs, [](auto& c) { return describe(c.read(Preferences::introCompleted)); }},
            {u"silent_start"_qs, [](auto& c) { return describe(c.read(Preferences::silentStart)); }},
            {u"disable_memory_limit"_qs, [](auto& c) { return describe(c.read(Preferences::disableMemoryLimit)); }},
            {u"started_by_user"_qs, [](auto& c) { return describe(c.read(Preferences::startedByUser)); }},
            {u"auto_check_ip"_qs, [](auto& c) { return describe(c.read(Preferences::autoCheckIp)); }},
            {u"psiphon-consent-given"_qs, [](auto& c) { return describe(c.read(Preferences::psiphonConsentGiven)); }},
            {u"warp-consent-given"_qs, [](auto& c) { return describe(c.read(Preferences::warpConsentGiven)); }},
            {u"show-route-general-options"_qs,
             [](auto& c) { return describe(c.read(Preferences::showRouteGeneralOptions)); }},
            {u"window_maximized"_qs, [](auto& c) { return describe(c.read(Preferences::windowMaximized)); }},
            {u"window_size"_qs, [](auto& c) { return describe(c.read(Preferences::windowSize)); }},
            {u"window_position"_qs, [](auto& c) { return describe(c.read(Preferences::windowPosition)); }},
            {u"action_at_close"_qs, [](auto& c) { return describe(c.read(Preferences::actionAtClose)); }},
            {u"per_app_proxy_mode"_qs, [](auto& c) { return describe(c.read(Preferences::perAppProxyMode)); }},
            {u"auto_apps_selection_region"_qs,
             [](auto& c) { return describe(c.read(Preferences::autoAppsSelectionRegion)); }},
            {u"auto_apps_selection_last_update"_qs,
             [](auto& c) {
                 // An absent time is spelled "null" by hand, to match the text the other optional
                 // preferences give when they are empty.
                 const auto time = c.read(Preferences::autoAppsSelectionLastUpdate);
                 return time ? formatLocalDateTime(*time) : QStringLiteral("null");
             }},
            {u"auto_apps_selection_update_interval"_qs,
             [](auto& c) { return preferenceText(c.read(Preferences::autoAppsSelectionUpdateInterval)); }},
        };
        return readers.at(key)(*container);
    }
};

// Nothing is written to the store first, so each value here comes from the preference's own
// default. The interval appears as "1.0" because real numbers keep a fraction in their text form.
TEST_F(GeneralPreferencesTest, DefaultsOfAnEmptyStore) {
    open();
    const std::vector<std::pair<QString, QString>> defaults{
        {u"intro_completed"_qs, u"false"_qs},
        {u"silent_start"_qs, u"false"_qs},
        {u"disable_memory_limit"_qs, u"true"_qs},
        {u"started_by_user"_qs, u"false"_qs},
        {u"auto_check_ip"_qs, u"true"_qs},
        {u"psiphon-consent-given"_qs, u"false"_qs},
        {u"warp-consent-given"_qs, u"false"_qs},
        {u"show-route-general-options"_qs, u"true"_qs},
        {u"window_maximized"_qs, u"false"_qs},
        {u"window_size"_qs, u"Size(868.0, 668.0)"_qs},
        {u"window_position"_qs, u"null"_qs},
        {u"action_at_close"_qs, u"ActionsAtClosing.ask"_qs},
        {u"per_app_proxy_mode"_qs, u"PerAppProxyMode.off"_qs},
        {u"auto_apps_selection_region"_qs, u"null"_qs},
        {u"auto_apps_selection_last_update"_qs, u"null"_qs},
        {u"auto_apps_selection_update_interval"_qs, u"1.0"_qs},
    };
    // The key is added to the message because all the rows share this one assertion.
    for (const auto& [key, expected] : defaults)
        EXPECT_EQ(readAsText(key), expected) << key.toStdString();
}

// Fixes the format on disk, which must stay stable for files that already exist to remain
// readable. Sizes and positions become two numbers joined by a comma, enums their bare names, and
// the time a local ISO form in which 7 ms is padded to ".007".
TEST_F(GeneralPreferencesTest, StoredForms) {
    open();
    auto& c = *container;
    runTask(c.notifier(Preferences::windowSize).update(QSizeF(868, 668)));
    runTask(c.notifier(Preferences::windowPosition).update(QPointF(10, 20.5)));
    runTask(c.notifier(Preferences::actionAtClose).update(ActionsAtClosing::exit));
    runTask(c.notifier(Preferences::perAppProxyMode).update(PerAppProxyMode::include));
    runTask(c.notifier(Preferences::autoAppsSelectionRegion).update(Region::cn));
    runTask(c.notifier(Preferences::autoAppsSelectionLastUpdate)
                .update(QDateTime(QDate(2026, 12, 13), QTime(15, 44, 0, 7))));
    runTask(c.notifier(Preferences::autoAppsSelectionUpdateInterval).update(2.0));
    runTask(c.notifier(Preferences::silentStart).update(true));

    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({
        "window_size": "868.0,668.0",
        "window_position": "10.0,20.5",
        "action_at_close": "exit",
        "per_app_proxy_mode": "include",
        "auto_apps_selection_region": "cn",
        "auto_apps_selection_last_update": "2026-12-13T15:44:00.007",
        "auto_apps_selection_update_interval": 2.0,
        "silent_start": true
    })"));
    // The JSON comparison above treats 2 and 2.0 as equal, so only the raw bytes show that the
    // fraction is really written.
    EXPECT_TRUE(storeFileBytes().contains("\"auto_apps_selection_update_interval\":2.0"));

    // Clearing the region stores an empty string and keeps the key. The table below reads that
    // string back as null without a warning.
    runTask(c.notifier(Preferences::autoAppsSelectionRegion).update(std::nullopt));
    EXPECT_EQ(storeFile()["auto_apps_selection_region"], "");
}

// One row of the reading table: the text placed under the key, the text form expected from the
// provider, and whether reading it must log an error.
struct StoredText {
    const char* key;
    const char* stored;
    const char* read;
    bool warns;
};

// TEST_P needs both the fixture and the parameter interface, and the fixture base already derives
// from the plain test class.
class StoredTextTest : public GeneralPreferencesTest, public testing::WithParamInterface<StoredText> {};

TEST_P(StoredTextTest, ReadsAsExpected) {
    const StoredText& c = GetParam();
    nlohmann::json file;
    file[c.key] = c.stored;
    // The file must exist before open() so that the store loads it. The logs are cleared
    // afterwards, which leaves the messages of the read itself to be counted.
    writeStoreFile(QByteArray::fromStdString(file.dump()));
    open();
    logs->clear();

    EXPECT_EQ(readAsText(QString::fromUtf8(c.key)), QString::fromUtf8(c.read));
    // filter() keeps the lines that contain the text, and the closing bracket stops a key from
    // matching a longer one that begins the same way. Exactly one line is expected for a bad
    // value, so a repeated warning fails as well.
    EXPECT_EQ(logs->lines().filter(QStringLiteral("error getting preference[") + c.key + u']').size(), c.warns ? 1 : 0);
}

// Spaces around the numbers are accepted, and a third number in a position is ignored. A size that
// is malformed or has one number falls back to 868 by 668 with a warning, as unknown enum names
// fall back to their defaults. Dates differ: "yesterday" gives null silently. A date without a
// time reads as midnight.
INSTANTIATE_TEST_SUITE_P(Cases, StoredTextTest,
                         testing::Values(StoredText{"window_size", "1024.5,700", "Size(1024.5, 700.0)", false},
                                         StoredText{"window_size", " 1024.5 , 700 ", "Size(1024.5, 700.0)", false},
                                         StoredText{"window_size", "abc,700", "Size(868.0, 668.0)", true},
                                         StoredText{"window_size", "1024", "Size(868.0, 668.0)", true},
                                         StoredText{"window_position", "10,20,30", "Offset(10.0, 20.0)", false},
                                         StoredText{"window_position", "10", "null", true},
                                         StoredText{"action_at_close", "hide", "ActionsAtClosing.hide", false},
                                         StoredText{"action_at_close", "minimise", "ActionsAtClosing.ask", true},
                                         StoredText{"per_app_proxy_mode", "exclude", "PerAppProxyMode.exclude", false},
                                         StoredText{"per_app_proxy_mode", "all", "PerAppProxyMode.off", true},
                                         StoredText{"auto_apps_selection_region", "", "null", false},
                                         StoredText{"auto_apps_selection_region", "cn", "Region.cn", false},
                                         StoredText{"auto_apps_selection_region", "mars", "null", true},
                                         StoredText{"auto_apps_selection_last_update", "2026-12-13T15:44:00.123",
                                                    "2026-12-13T15:44:00.123", false},
                                         StoredText{"auto_apps_selection_last_update", "2026-12-13 15:44:00",
                                                    "2026-12-13T15:44:00.000", false},
                                         StoredText{"auto_apps_selection_last_update", "2026-12-13",
                                                    "2026-12-13T00:00:00.000", false},
                                         StoredText{"auto_apps_selection_last_update", "yesterday", "null", false}));

// Whole numbers gain ".0", and very large or small ones are written out in full: 1e-7 becomes
// "0.0000001", not an exponent form.
TEST(RealNumberText, IsTheShortestExactFormWithAFraction) {
    const std::vector<std::pair<double, const char*>> cases{
        {868, "868.0"}, {1024.5, "1024.5"}, {0.1, "0.1"}, {-0.5, "-0.5"}, {1e6, "1000000.0"}, {1e-7, "0.0000001"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatRealNumber(value), QString::fromLatin1(text));
}

TEST(ActionsAtClosingTest, PresentsItsCatalogueText) {
    const Translations t;
    EXPECT_EQ(present(ActionsAtClosing::ask, t), QStringLiteral("Ask each time"));
    EXPECT_EQ(present(ActionsAtClosing::hide, t), QStringLiteral("Hide"));
    EXPECT_EQ(present(ActionsAtClosing::exit, t), QStringLiteral("Exit"));
}

class DebugModeTest : public PreferencesFixture {};

TEST_F(DebugModeTest, IsOnByDefaultInTheDevEnvironmentOnly) {
    open(Environment::dev);
    EXPECT_TRUE(container->read(debugModeNotifierProvider));
    // Opening again with another environment replaces the container, so the second read does not
    // see the state of the first.
    open(Environment::prod);
    EXPECT_FALSE(container->read(debugModeNotifierProvider));
}

TEST_F(DebugModeTest, UpdateStoresTheValue) {
    open();
    // The result of update() tells whether the value was stored, which the failing case below
    // relies on.
    EXPECT_TRUE(runTask(container->notifier(debugModeNotifierProvider).update(false)));
    EXPECT_FALSE(container->read(debugModeNotifierProvider));
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"debug_mode":false})"));
}

// Debug mode is on after a plain open(), so trying to store false makes a wrongly changed state
// visible. The write fails, update() returns false, and the state has to stay true to agree with
// what is stored.
TEST_F(DebugModeTest, AFailedWriteLeavesTheStateAsStored) {
    open();
    blockStoreFile();

    EXPECT_FALSE(runTask(container->notifier(debugModeNotifierProvider).update(false)));
    EXPECT_TRUE(container->read(debugModeNotifierProvider));
}

} // namespace
