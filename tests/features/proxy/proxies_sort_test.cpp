/*
 * Checks the sort mode of the proxy list on two levels: the conversions between a mode, its name,
 * its text and its translated label, and the notifier that reads the mode from the shared
 * preferences and writes it back. The fixture gives the tests the preferences held by the running
 * container. A test can therefore store a name before the notifier is first read, or look at what
 * an update has stored.
 */
#include "core/localization/locale_preferences.h"
#include "features/proxy/model/proxies_sort.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "running_core_fixture.h"

namespace zelno::test {
namespace {

class ProxiesSortNotifierTest : public RunningCoreFixture {
protected:
    std::shared_ptr<SharedPreferences> preferences() { return runTask(container->future(sharedPreferencesProvider)); }
};

struct SortRow {
    ProxiesSort sort;
    const char* name;
    const char* label;
};

TEST_F(ProxiesSortNotifierTest, NamesTextFormsAndLabelsInMenuOrder) {
    const std::vector<SortRow> rows{{ProxiesSort::unsorted, "unsorted", "Default"},
                                    {ProxiesSort::name, "name", "Alphabetically"},
                                    {ProxiesSort::delay, "delay", "By delay"},
                                    {ProxiesSort::usage, "usage", "By usage"}};
    const auto t = runTask(container->future(translationsProvider));
    // The sizes must agree before the loop starts, because it uses the row number as an index into
    // allProxiesSorts.
    ASSERT_EQ(allProxiesSorts.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(allProxiesSorts[i], rows[i].sort);
        EXPECT_EQ(nameOf(rows[i].sort), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(proxiesSortByName(QString::fromUtf8(rows[i].name)), rows[i].sort);
        EXPECT_EQ(textOf(rows[i].sort), QStringLiteral("ProxiesSort.") + QString::fromUtf8(rows[i].name));
        EXPECT_EQ(present(rows[i].sort, *t), QString::fromUtf8(rows[i].label));
    }
    // The lookup is case sensitive: "delay" is found by the loop above, "Delay" gives no value.
    EXPECT_FALSE(proxiesSortByName(u"Delay"));
}

struct StoredCase {
    const char* name;
    std::optional<QString> stored;
    ProxiesSort read;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const StoredCase& row, std::ostream* out) {
    *out << row.name;
}

class StoredSortTest : public ProxiesSortNotifierTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSortTest, ReadsTheStoredNameOrTheDefault) {
    // The name must be stored before the first read of the notifier below. The "Missing" row skips
    // this step, so the key stays absent.
    if (GetParam().stored)
        runTask(preferences()->setString(QStringLiteral("proxies_sort_mode"), *GetParam().stored));
    EXPECT_EQ(container->read(proxiesSortNotifierProvider), GetParam().read);
    // The whole filtered list is compared, so the mode is logged exactly once, and it is the mode
    // in use: the stored "fastest" is logged as [delay].
    EXPECT_EQ(
        logs->lines().filter(QStringLiteral("sort proxies by")),
        QStringList{QStringLiteral("I ProxiesSortNotifier: sort proxies by: [") + nameOf(GetParam().read) + u']'});
}

INSTANTIATE_TEST_SUITE_P(Stored, StoredSortTest,
                         testing::Values(StoredCase{"Missing", std::nullopt, ProxiesSort::delay},
                                         StoredCase{"Usage", QStringLiteral("usage"), ProxiesSort::usage},
                                         StoredCase{"Unsorted", QStringLiteral("unsorted"), ProxiesSort::unsorted},
                                         StoredCase{"UnknownName", QStringLiteral("fastest"), ProxiesSort::delay}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxiesSortNotifierTest, UpdateTakesTheModeAtOnceAndStoresItsName) {
    ASSERT_EQ(container->read(proxiesSortNotifierProvider), ProxiesSort::delay);
    auto updating = container->notifier(proxiesSortNotifierProvider).update(ProxiesSort::name);
    // The task is held and not yet waited for, so this read shows that the state changes without
    // waiting for the write.
    EXPECT_EQ(container->read(proxiesSortNotifierProvider), ProxiesSort::name);
    runTask(std::move(updating));
    EXPECT_EQ(preferences()->getString(QStringLiteral("proxies_sort_mode")), QStringLiteral("name"));

    // A new start reads it back.
    open();
    // The default is delay, so reading name here can only come from the stored value.
    EXPECT_EQ(container->read(proxiesSortNotifierProvider), ProxiesSort::name);
}

} // namespace
} // namespace zelno::test
