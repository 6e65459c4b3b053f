/*
 * Checks the two decisions behind the per-app list: the order or filter deriveAppList applies to
 * the apps, and which differences between two selections isBulkChange calls bulk. The search cases
 * share one app list and one selection and compare display names, so a wrong rank shows as a wrong
 * order.
 */
#include "features/per_app_proxy/model/per_app_list.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace zelno {
namespace {

std::vector<AppPackageInfo> appsNamed(const QStringList& names) {
    std::vector<AppPackageInfo> apps;
    for (const QString& name : names)
        apps.push_back({.packageName = name.toLower(), .name = name});
    return apps;
}

QStringList namesOf(const std::vector<AppPackageInfo>& apps) {
    QStringList names;
    for (const AppPackageInfo& app : apps)
        names << app.name;
    return names;
}

// Keys match the lower-cased names appsNamed uses as package names. Bit 1 is chosen, 2 taken out,
// 4 automatic, so 6 is an automatic app switched off.
const PerAppSelection kSelection{{QStringLiteral("forced"), 2},    {QStringLiteral("autooff"), 6},
                                 {QStringLiteral("auto"), 4},      {QStringLiteral("mine"), 1},
                                 {QStringLiteral("confirmed"), 5}, {QStringLiteral("both"), 7}};

struct ListCase {
    const char* search;
    QStringList expected;
};

// Blank searches rank bit 1 first (1, 5, 7), then 4, then 2 and 6, then apps without an entry;
// equal ranks keep list order.
const ListCase kListCases[] = {
    {"", {"Mine", "Confirmed", "Both", "Auto", "Forced", "AutoOff", "Plain", "Other"}},
    {"   ", {"Mine", "Confirmed", "Both", "Auto", "Forced", "AutoOff", "Plain", "Other"}},
    {"AUTO", {"AutoOff", "Auto"}},
    {"o", {"Forced", "AutoOff", "Auto", "Other", "Confirmed", "Both"}},
    {"nothing", {}},
};

TEST(PerAppListTest, BlankSearchSortsByPriorityAndOtherSearchesFilterInListOrder) {
    const auto apps = appsNamed({"Plain", "Forced", "AutoOff", "Auto", "Mine", "Other", "Confirmed", "Both"});
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(namesOf(deriveAppList(apps, kSelection, QString::fromUtf8(c.search))), c.expected);
    }
}

TEST(PerAppListTest, OnlyChangesOfMoreThanOneEntryToANonEmptySelectionAreBulk) {
    const PerAppSelection one{{QStringLiteral("a"), 1}};
    const PerAppSelection two{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}};
    const PerAppSelection three{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}, {QStringLiteral("c"), 4}};
    EXPECT_FALSE(isBulkChange({}, one));
    EXPECT_FALSE(isBulkChange(one, two));
    EXPECT_FALSE(isBulkChange(two, one));
    EXPECT_TRUE(isBulkChange({}, two));
    EXPECT_TRUE(isBulkChange(three, one));
    // Three entries go, yet emptying a selection is not bulk.
    EXPECT_FALSE(isBulkChange(three, {}));
}

} // namespace
} // namespace zelno
