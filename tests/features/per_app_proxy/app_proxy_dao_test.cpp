/*
 * Checks the stored per-app proxy lists against a real database file in a temporary directory.
 * Rows are seeded and read back with plain SQL, and the data access object does just the step
 * under test, so its own reading code cannot hide an error in its writing. The flags form a bit
 * set, as the expected values show: 1 is the user's selection, 2 the user's deselection and 4 the
 * automatic selection. A row whose bits are all cleared is expected to disappear. Most tests
 * compare the whole table, which also shows that the other list was left alone.
 */
#include "core/db/db.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace zelno {
namespace {

using test::runTask;
using Rows = std::map<std::pair<QString, QString>, qint64>;

class AppProxyDaoTest : public testing::Test {
protected:
    // Inserts in the order of the map's keys, by mode and then by name, and not in the order
    // written in the test. A test that cares about table order has to call this once for each row.
    void seed(const Rows& rows) {
        for (const auto& [key, flags] : rows) {
            auto insert = [mode = key.first, name = key.second, flags](DbSession& session) {
                session.customStatement(
                    SqlExpr::raw(
                        QStringLiteral("INSERT INTO app_proxy_entries (mode, pkg_name, flags) VALUES (?, ?, ?)"),
                        {mode, name, flags}),
                    {QStringLiteral("app_proxy_entries")});
            };
            runTask(db->run(std::move(insert)));
        }
    }
    // Reads both lists into a map, so comparisons do not depend on row order. The indexes 0, 1 and
    // 2 follow the SELECT list, and the two must be changed together.
    Rows rows() {
        auto query = [](DbSession& session) {
            Rows result;
            for (const SqlRow& row : session.customSelect(
                     SqlExpr::raw(QStringLiteral("SELECT mode, pkg_name, flags FROM app_proxy_entries"))))
                result[{*row.values()[0].text(), *row.values()[1].text()}] = *row.values()[2].integer();
            return result;
        };
        return runTask(db->run(std::move(query)));
    }

    // Declared before the database because members are built in this order and destroyed in
    // reverse: the path must exist first, and the directory must be removed last.
    QTemporaryDir directory;
    std::shared_ptr<Db> db = std::make_shared<Db>(Db::filePathIn(directory.path()));
    AppProxyDao dao{db};
};

const QString inc = QStringLiteral("include");
const QString exc = QStringLiteral("exclude");

// The other list holds the same names with other flags: no operation of one list may touch it.
Rows withOtherList(Rows rows) {
    rows[{exc, QStringLiteral("a")}] = 4;
    rows[{exc, QStringLiteral("b")}] = 1;
    rows[{exc, QStringLiteral("c")}] = 6;
    return rows;
}

struct ListOperationCase {
    const char* name;
    std::function<QCoro::Task<void>(AppProxyDao&)> operation;
    // Maps the flags stored before to those expected after; nullopt means that the row must be
    // gone.
    std::map<qint64, std::optional<qint64>> before_after;
};

// Clearing the automatic bit takes 5 to 1 and 6 to 2, and removes 4 because nothing is left.
// Reverting a deselection clears bit 2: 3 becomes 1, 7 becomes 5, and 2 disappears. An automatic
// selection of no names must act just like clearAutoSelected.
const ListOperationCase kListOperations[] = {
    {"clearAutoSelected",
     [](AppProxyDao& dao) { return dao.clearAutoSelected(AppProxyMode::include); },
     {{1, 1}, {2, 2}, {4, std::nullopt}, {5, 1}, {6, 2}}},
    {"revertForceDeselection",
     [](AppProxyDao& dao) { return dao.revertForceDeselection(AppProxyMode::include); },
     {{1, 1}, {2, std::nullopt}, {3, 1}, {4, 4}, {5, 5}, {6, 4}, {7, 5}}},
    {"applyAutoSelection with nothing",
     [](AppProxyDao& dao) { return dao.applyAutoSelection({}, AppProxyMode::include); },
     {{1, 1}, {2, 2}, {4, std::nullopt}, {5, 1}, {6, 2}}},
    {"clearAll",
     [](AppProxyDao& dao) { return dao.clearAll(AppProxyMode::include); },
     {{1, std::nullopt}, {2, std::nullopt}, {4, std::nullopt}, {7, std::nullopt}}},
};

TEST_F(AppProxyDaoTest, ListOperationsMapEachStoredValueAndLeaveTheOtherListAlone) {
    for (const ListOperationCase& c : kListOperations) {
        SCOPED_TRACE(c.name);
        // One database serves all the cases, so the rows of the previous case have to go before
        // the next seed.
        runTask(db->run([](DbSession& session) {
            session.customStatement(SqlExpr::raw(QStringLiteral("DELETE FROM app_proxy_entries")));
        }));
        Rows before;
        Rows expected;
        for (const auto& [flags, after] : c.before_after) {
            // The name carries the starting value, p5 for flags 5, so a failed comparison shows
            // which mapping was wrong.
            const QString name = QStringLiteral("p") + QString::number(flags);
            before[{inc, name}] = flags;
            if (after)
                expected[{inc, name}] = *after;
        }
        seed(withOtherList(before));
        runTask(c.operation(dao));
        EXPECT_EQ(rows(), withOtherList(expected));
    }
}

// Without the automatic bit a toggle switches between 1 and no row. With it the cycle has three
// states: 4 becomes 5, then 6, then 4 again, so the automatic bit survives each step.
TEST_F(AppProxyDaoTest, TogglingCyclesThroughTheUserStates) {
    const QString name = QStringLiteral("firefox");
    const auto flagsAfterToggle = [&] {
        runTask(dao.updatePkg(AppProxyMode::include, name));
        const Rows now = rows();
        const auto found = now.find({inc, name});
        return found == now.end() ? std::optional<qint64>() : std::optional(found->second);
    };
    EXPECT_EQ(flagsAfterToggle(), 1);
    EXPECT_EQ(flagsAfterToggle(), std::nullopt);

    seed({{{inc, name}, 4}});
    EXPECT_EQ(flagsAfterToggle(), 5);
    EXPECT_EQ(flagsAfterToggle(), 6);
    EXPECT_EQ(flagsAfterToggle(), 4);

    runTask(dao.clearAll(AppProxyMode::include));
    // A lone deselection has no automatic choice to overrule, so the toggle drops the row instead
    // of selecting the name.
    seed({{{inc, name}, 2}});
    EXPECT_EQ(flagsAfterToggle(), std::nullopt);
    EXPECT_TRUE(rows().empty());
}

TEST_F(AppProxyDaoTest, AutomaticSelectionKeepsTheUsersDecisions) {
    // Each row shows one rule. Chosen names gain bit 4, so 1 becomes 5 and 2 becomes 6; names no
    // longer chosen lose it, so 4 vanishes and 5 falls back to 1. A chosen name without a row
    // starts at 4.
    seed(withOtherList({{{inc, QStringLiteral("a")}, 1},
                        {{inc, QStringLiteral("b")}, 2},
                        {{inc, QStringLiteral("old")}, 4},
                        {{inc, QStringLiteral("kept")}, 5}}));
    const QSet<QString> chosen{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("new")};
    runTask(dao.applyAutoSelection(chosen, AppProxyMode::include));
    EXPECT_EQ(rows(), withOtherList({{{inc, QStringLiteral("a")}, 5},
                                     {{inc, QStringLiteral("b")}, 6},
                                     {{inc, QStringLiteral("new")}, 4},
                                     {{inc, QStringLiteral("kept")}, 1}}));
}

// The user bits 1 and 2 are cleared in both lists and then set again from the backup. So 5 becomes
// 4 when the backup lacks the name, 4 becomes 5 when it is selected, and 6 drops to 4 and returns
// to 6.
TEST_F(AppProxyDaoTest, ImportReplacesTheUserBitsOfBothListsAndKeepsAutomaticOnes) {
    seed({{{inc, QStringLiteral("auto")}, 4},
          {{inc, QStringLiteral("autoMine")}, 5},
          {{inc, QStringLiteral("gone")}, 1},
          {{exc, QStringLiteral("gone")}, 2},
          {{exc, QStringLiteral("autoOff")}, 6}});
    PerAppProxyBackup backup;
    backup.include.selected = {QStringLiteral("auto"), QStringLiteral("new")};
    // "new" is in both sets of the backup and ends with both bits, 3. The name with quotes and SQL
    // text must come back unchanged, as plain data.
    backup.include.deselected = {QStringLiteral("new"), QStringLiteral("o'brien\"; DROP TABLE x")};
    backup.exclude.deselected = {QStringLiteral("autoOff")};
    runTask(dao.importPkgs(backup));
    EXPECT_EQ(rows(), (Rows{{{inc, QStringLiteral("auto")}, 5},
                            {{inc, QStringLiteral("autoMine")}, 4},
                            {{inc, QStringLiteral("new")}, 3},
                            {{inc, QStringLiteral("o'brien\"; DROP TABLE x")}, 2},
                            {{exc, QStringLiteral("autoOff")}, 6}}));
}

TEST_F(AppProxyDaoTest, NamesByFlagComeInTableOrder) {
    // Seeded by separate calls so that z is inserted before a. In a single map they would be
    // sorted, and table order could not be told from alphabetical order.
    seed({{{inc, QStringLiteral("z")}, 5}});
    seed({{{inc, QStringLiteral("a")}, 1}});
    seed({{{inc, QStringLiteral("m")}, 6}, {{exc, QStringLiteral("x")}, 1}});
    EXPECT_EQ(runTask(dao.getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)),
              (QStringList{QStringLiteral("z"), QStringLiteral("a")}));
    EXPECT_EQ(runTask(dao.getPkgsByFlag(PkgFlag::forceDeselection, AppProxyMode::include)),
              QStringList{QStringLiteral("m")});
    EXPECT_EQ(runTask(dao.getPkgsByFlag(PkgFlag::autoSelection, AppProxyMode::exclude)), QStringList());
}

TEST_F(AppProxyDaoTest, DisplayWatchYieldsTheRowsAmongTheNamesAfterEveryChange) {
    std::vector<std::vector<AppProxyEntry>> seen;
    bool ended = false;
    // With no names to watch, the stream gives one empty list and ends during listen() itself,
    // which is why the checks follow without a wait.
    Subscription empty = dao.watchFilterForDisplay(AppProxyMode::include, {})
                             .listen([&](const auto& rows) { seen.push_back(rows); }, {}, [&] { ended = true; });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.front().empty());
    EXPECT_TRUE(ended);

    // One row is among the watched names and one is not, so the first result must hold a single
    // entry.
    seed({{{inc, QStringLiteral("shown")}, 1}, {{inc, QStringLiteral("notInstalled")}, 1}});
    seen.clear();
    Subscription watching =
        dao.watchFilterForDisplay(AppProxyMode::include, {QStringLiteral("shown"), QStringLiteral("other")})
            .listen([&](const auto& rows) { seen.push_back(rows); });
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), (std::vector<AppProxyEntry>{{AppProxyMode::include, QStringLiteral("shown"), 1}}));
    // "other" is watched but has no row yet; the toggle inserts it with flags 1, and the watch
    // must report both rows.
    runTask(dao.updatePkg(AppProxyMode::include, QStringLiteral("other")));
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back().size(), 2u);
}

} // namespace
} // namespace zelno
