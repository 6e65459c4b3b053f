/*
 * Tests how one preference moves between the store file, its entry and its provider. Reading
 * converts the stored value and falls back to the default when that is impossible or refused;
 * updating validates, writes and only then changes the state. The tests compare the provider's
 * value, the file content and the exact log lines, since some fallbacks must warn and others must
 * stay silent. The providers below are shared by the tests, while open() gives a container to read
 * them through.
 */
#include "core/preferences/preferences.h"
#include "preferences_test_support.h"
#include "test_support.h"

using namespace zelno;
using namespace zelno::test;

namespace {

// The validator accepts 1 to 65535 and is applied in both directions: a stored 70000 reads as
// 12334, and an update to -1 is refused.
inline const auto mixedPortProvider = PreferencesNotifier<int>::create({
    .key = QStringLiteral("mixed-port"),
    .defaultValue = 12334,
    .validator = [](const int& port) { return port > 0 && port <= 65535; },
});

// Counts the calls of the default function below. It outlives a single test, so a test that relies
// on the numbers sets it to 0 first.
int g_defaultCalls = 0;
// The function's result takes precedence over "fallback", as the first read of "computed 1" shows.
inline const auto computedDefaultProvider = PreferencesNotifier<QString>::create({
    .key = QStringLiteral("direct-dns-address"),
    .defaultValue = QStringLiteral("fallback"),
    .defaultValueFunction = [](Ref&) -> std::optional<QString> {
        return QStringLiteral("computed ") + QString::number(++g_defaultCalls);
    },
});

inline const auto domainsProvider = PreferencesNotifier<QStringList>::create(
    {.key = QStringLiteral("domains"), .defaultValue = {QStringLiteral("default")}});

// Auto-dispose means that the state is dropped once nobody listens, so a later use has to read the
// store again.
inline const auto transientProvider = PreferencesNotifier<bool>::createAutoDispose(QStringLiteral("transient"), false);

class PreferencesEntryTest : public PreferencesFixture {};

TEST_F(PreferencesEntryTest, ReadsEachStoredKind) {
    writeStoreFile(R"({"b":true,"i":7,"d":2.5,"s":"text","l":"a;b;c","e":""})");
    open();
    auto store = preferences();
    EXPECT_EQ(PreferencesEntry<bool>(store, QStringLiteral("b"), false).read(), true);
    EXPECT_EQ(PreferencesEntry<int>(store, QStringLiteral("i"), 0).read(), 7);
    EXPECT_EQ(PreferencesEntry<double>(store, QStringLiteral("d"), 0.0).read(), 2.5);
    EXPECT_EQ(PreferencesEntry<QString>(store, QStringLiteral("s"), QString()).read(), QStringLiteral("text"));
    EXPECT_EQ(PreferencesEntry<QStringList>(store, QStringLiteral("l"), {}).read(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // An empty string is a stored empty list, not a missing value, so the default is not used. The
    // absent key on the next line does give its default.
    EXPECT_EQ(PreferencesEntry<QStringList>(store, QStringLiteral("e"), {QStringLiteral("x")}).read(), QStringList());
    EXPECT_EQ(PreferencesEntry<int>(store, QStringLiteral("absent"), 5).read(), 5);
    // Warnings start with "W " in the recorded lines; neither the good values nor the absent key
    // may produce one.
    EXPECT_EQ(logs->lines().filter(QStringLiteral("W ")), QStringList());
}

// A boolean under an integer key is not converted. The read reports the type mismatch and yields
// 12334.
TEST_F(PreferencesEntryTest, AValueOfAnotherKindReadsTheDefaultWithAWarning) {
    writeStoreFile(R"({"mixed-port":true})");
    open();
    logs->clear();

    EXPECT_EQ(container->read(mixedPortProvider), 12334);
    EXPECT_EQ(logs->lines(),
              QStringList{QStringLiteral("W PreferencesEntry<int, int>: error getting preference[mixed-port]: "
                                         "type 'bool' is not a subtype of type 'int'")});
}

// Unlike a value of the wrong type, one that has the right type but fails validation leaves no
// trace in the log.
TEST_F(PreferencesEntryTest, AStoredValueTheValidatorRefusesReadsTheDefaultSilently) {
    writeStoreFile(R"({"mixed-port":70000})");
    open();
    logs->clear();

    EXPECT_EQ(container->read(mixedPortProvider), 12334);
    EXPECT_EQ(logs->lines(), QStringList());
}

TEST_F(PreferencesEntryTest, ARefusedValueIsLoggedAndChangesNothing) {
    writeStoreFile(R"({"mixed-port":2080})");
    open();
    ASSERT_EQ(container->read(mixedPortProvider), 2080);
    logs->clear();

    // The debug line comes before the validation, so a refused value is logged twice: once as an
    // attempt and once as invalid. Neither the state nor the file moves from 2080.
    runTask(container->notifier(mixedPortProvider).update(-1));

    EXPECT_EQ(
        logs->lines(),
        (QStringList{
            QStringLiteral("D PreferencesEntry<int, int>: updating preference [mixed-port](int) to [-1]"),
            QStringLiteral("W PreferencesEntry<int, int>: invalid value [-1] for preference [mixed-port](int)")}));
    EXPECT_EQ(container->read(mixedPortProvider), 2080);
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"mixed-port":2080})"));
}

TEST_F(PreferencesEntryTest, UpdateStoresThenChangesTheState) {
    open();
    std::vector<int> seen;
    // The listener is not called with the initial value, so the update to 2080 is the one entry in
    // seen.
    auto subscription =
        container->listen(mixedPortProvider, [&](const int*, const int& next) { seen.push_back(next); });

    runTask(container->notifier(mixedPortProvider).update(2080));

    EXPECT_EQ(seen, std::vector<int>{2080});
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"mixed-port":2080})"));
    EXPECT_EQ(logs->lines().last(),
              QStringLiteral("D PreferencesEntry<int, int>: updating preference [mixed-port](int) to [2080]"));
}

TEST_F(PreferencesEntryTest, AFailedWriteLeavesTheState) {
    open();
    // Reading first fixes the state at the default before writing is blocked, so the last check
    // shows that the failed update did not change it.
    ASSERT_EQ(container->read(mixedPortProvider), 12334);
    blockStoreFile();

    runTask(container->notifier(mixedPortProvider).update(2080));

    EXPECT_EQ(container->read(mixedPortProvider), 12334);
}

TEST_F(PreferencesEntryTest, ResetRemovesTheKeyAndComputesTheDefaultAfresh) {
    // The first read makes call number 1, and updating with an explicit value makes none. After
    // reset() the function runs again and gives "computed 2", not a remembered "computed 1".
    g_defaultCalls = 0;
    open();
    ASSERT_EQ(container->read(computedDefaultProvider), QStringLiteral("computed 1"));
    runTask(container->notifier(computedDefaultProvider).update(QStringLiteral("1.1.1.1")));
    ASSERT_EQ(container->read(computedDefaultProvider), QStringLiteral("1.1.1.1"));

    runTask(container->notifier(computedDefaultProvider).reset());

    EXPECT_EQ(container->read(computedDefaultProvider), QStringLiteral("computed 2"));
    // The key is removed rather than overwritten with the default, which leaves an empty object.
    EXPECT_EQ(storeFile(), nlohmann::json::object());
}

// A position has no text for null, so clearing it fails with a warning and the old position stays.
// The region preference differs: it stores an empty string for null.
TEST_F(PreferencesEntryTest, AValueWithoutStoredFormIsAnInvalidType) {
    writeStoreFile(R"({"window_position":"10.0,20.0"})");
    open();
    logs->clear();

    runTask(container->notifier(Preferences::windowPosition).update(std::nullopt));

    EXPECT_EQ(logs->lines(), (QStringList{QStringLiteral("D PreferencesEntry<Offset?, String>: updating preference "
                                                         "[window_position](Offset?) to [null]"),
                                          QStringLiteral("W PreferencesEntry<Offset?, String>: error updating "
                                                         "preference[window_position]: Invalid Type")}));
    EXPECT_EQ(container->read(Preferences::windowPosition), QPointF(10, 20));
}

TEST_F(PreferencesEntryTest, ListsRoundTripIncludingTheEmptyList) {
    open();
    auto& domains = container->notifier(domainsProvider);

    runTask(domains.update({QStringLiteral("a.example"), QStringLiteral("b.example")}));
    EXPECT_EQ(storeFile()["domains"], "a.example;b.example");
    runTask(domains.update({}));
    EXPECT_EQ(storeFile()["domains"], "");

    // A second open() reads the list back from the file. Getting an empty list, not the default
    // item, shows that "" was stored as a real value.
    open();
    EXPECT_EQ(container->read(domainsProvider), QStringList());
}

// Items are joined with ";", so "a;b" would come back as two items. The update is refused as a
// whole and the default list remains.
TEST_F(PreferencesEntryTest, AListItemHoldingTheSeparatorIsRefused) {
    open();

    runTask(container->notifier(domainsProvider).update({QStringLiteral("a;b")}));

    EXPECT_EQ(container->read(domainsProvider), QStringList{QStringLiteral("default")});
    EXPECT_EQ(logs->lines().last(), QStringLiteral("W PreferencesEntry<List<String>, List<String>>: error updating "
                                                   "preference[domains]: list item contains the separator \";\""));
}

TEST_F(PreferencesEntryTest, UpdateRawConvertsTheStoredForm) {
    open();
    auto& action = container->notifier(Preferences::actionAtClose);

    runTask(action.updateRaw(QStringLiteral("hide")));
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::hide);
    EXPECT_EQ(storeFile()["action_at_close"], "hide");

    // An unknown name passed to updateRaw() reaches the caller as an exception, whereas the same
    // text found in the store is just logged and replaced by the default.
    EXPECT_THROW(runTask(action.updateRaw(QStringLiteral("minimise"))), std::invalid_argument);
    EXPECT_EQ(container->read(Preferences::actionAtClose), ActionsAtClosing::hide);
}

TEST_F(PreferencesEntryTest, AnAutoDisposePreferenceReadsTheStoreAfreshWhenUsedAgain) {
    open();
    {
        // The inner scope ends this subscription. With no listener left the provider can be
        // disposed, which the test waits for below because it need not happen at once.
        auto subscription = container->listen(transientProvider, [](const bool*, const bool&) {});
        runTask(container->notifier(transientProvider).update(true));
        EXPECT_TRUE(container->read(transientProvider));
    }
    ASSERT_TRUE(waitUntil([&] { return !container->exists(transientProvider); }));
    // Changes the store without going through the provider. A state kept from before would still
    // be true, so reading false proves that the store was read afresh.
    ASSERT_TRUE(runTask(preferences()->setBool(QStringLiteral("transient"), false)));

    auto subscription = container->listen(transientProvider, [](const bool*, const bool&) {});
    EXPECT_FALSE(subscription.read());
}

} // namespace
