#include "core/db/db.h"
#include "core/logger/log_root.h"
#include "features/profile/data/profile_dao.h"
#include "log_capture.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

class ProfileDaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        db = std::make_shared<Db>(Db::filePathIn(folder.path()));
        dao = std::make_shared<ProfileDao>(db);
    }

    ProfileEntriesCompanion record(const QString& id, bool active, const QString& name = {},
                                   std::optional<QString> url = std::nullopt) {
        auto entry = ProfileEntriesCompanion::insert(id, url ? ProfileType::remote : ProfileType::local, active,
                                                     name.isEmpty() ? id : name, time.wallNow());
        entry.url = url;
        return entry;
    }

    void insert(ProfileEntriesCompanion entry) { runTask(dao->insert(std::move(entry))); }

    std::vector<QString> ids(ProfilesSort sort = ProfilesSort::lastUpdate, SortMode mode = SortMode::ascending) {
        std::vector<QString> found;
        for (const auto& entry : runTask(firstOf(dao->watchAll(sort, mode))))
            found.push_back(entry.id);
        return found;
    }

    QString activeId() {
        const auto active = runTask(firstOf(dao->watchActiveProfile()));
        return active ? active->id : QString();
    }

    VirtualScheduler time;
    QTemporaryDir folder;
    std::shared_ptr<Db> db;
    std::shared_ptr<ProfileDao> dao;
};

TEST_F(ProfileDaoTest, TakenNamesGrowByDigitsZeroToEight) {
    insert(record(QStringLiteral("a"), false, QStringLiteral("Sub")));
    insert(record(QStringLiteral("b"), false, QStringLiteral("Sub")));
    for (int i = 0; i < 12; ++i)
        insert(record(QStringLiteral("c%1").arg(i), false, QStringLiteral("Sub")));
    QStringList names;
    for (const QString& id : ids(ProfilesSort::name))
        names << runTask(dao->getById(id))->name;
    EXPECT_EQ(names.size(), 14);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 14) << "every name is unique";
    static const QRegularExpression grown(QStringLiteral("^Sub[0-8]*$"));
    for (const QString& name : names)
        EXPECT_TRUE(grown.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(runTask(dao->getByName(QStringLiteral("Sub")))->id, QStringLiteral("a"));
}

TEST_F(ProfileDaoTest, AnEmptyNameIsRefusedByTheStore) {
    EXPECT_THROW(insert(record(QStringLiteral("a"), true, QString()).copyWith(QString())), DbError);
    try {
        insert(record(QStringLiteral("a"), true).copyWith(QString()));
    } catch (const DbError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Must at least be 1 characters long.")));
    }
}

TEST_F(ProfileDaoTest, OneActiveProfileAtMost) {
    insert(record(QStringLiteral("a"), true));
    insert(record(QStringLiteral("b"), false));
    EXPECT_EQ(activeId(), QStringLiteral("a")) << "an inactive insert leaves the flags alone";
    insert(record(QStringLiteral("c"), true));
    EXPECT_EQ(activeId(), QStringLiteral("c"));
    ProfileEntriesCompanion activate;
    activate.active = true;
    EXPECT_TRUE(runTask(dao->edit(QStringLiteral("b"), activate)));
    EXPECT_EQ(activeId(), QStringLiteral("b"));
    int active = 0;
    for (const QString& id : ids())
        active += runTask(dao->getById(id))->active ? 1 : 0;
    EXPECT_EQ(active, 1);
}

TEST_F(ProfileDaoTest, EditingAMissingRowChangesNothingAndLogs) {
    const auto capture = std::make_shared<LogCapture>();
    LogRoot::install(capture, LoggerLevel::All);
    insert(record(QStringLiteral("a"), true));
    ProfileEntriesCompanion activate;
    activate.active = true;
    EXPECT_FALSE(runTask(dao->edit(QStringLiteral("gone"), activate)));
    EXPECT_EQ(activeId(), QStringLiteral("a"));
    EXPECT_TRUE(capture->lines().contains(QStringLiteral("I ProfileDao: profile with id : [gone] deleted")))
        << capture->lines().join(u'\n').toStdString();
}

struct DeleteCase {
    const char* name;
    const char* deleted;
    bool wasActive;
    const char* activeAfter;
};

class ProfileDaoDelete : public ProfileDaoTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ProfileDaoDelete, ActivatesTheFirstRemainingRowInTableOrder) {
    const auto& c = GetParam();
    // Names sort the other way round from the table order.
    insert(record(QStringLiteral("x"), false, QStringLiteral("Zed")));
    insert(record(QStringLiteral("y"), true, QStringLiteral("Yak")));
    insert(record(QStringLiteral("z"), false, QStringLiteral("Ant")));
    runTask(dao->deleteById(QString::fromLatin1(c.deleted), c.wasActive));
    EXPECT_EQ(activeId(), QString::fromLatin1(c.activeAfter));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileDaoDelete,
                         ::testing::Values(DeleteCase{"active", "y", true, "x"},
                                           DeleteCase{"inactive", "z", false, "y"},
                                           DeleteCase{"firstRowWhileActive", "x", true, "y"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileDaoTest, DeletingTheOnlyProfileLeavesNoneActive) {
    insert(record(QStringLiteral("a"), true));
    runTask(dao->deleteById(QStringLiteral("a"), true));
    EXPECT_EQ(activeId(), QString());
    EXPECT_TRUE(ids().empty());
}

TEST_F(ProfileDaoTest, GetByUrlFindsAStoredLinkContainingTheGivenOneLiterally) {
    insert(record(QStringLiteral("a"), true, {}, QStringLiteral("https://sub.example/x_1?token=AbC")));
    insert(record(QStringLiteral("b"), false, {}, QStringLiteral("https://sub.example/100%25")));
    const auto idOf = [this](const char* link) {
        const auto found = runTask(dao->getByUrl(QString::fromLatin1(link)));
        return found ? found->id : QString();
    };
    EXPECT_EQ(idOf("sub.example/x_1"), QStringLiteral("a"));
    EXPECT_EQ(idOf("https://sub.example/x_1?token=AbC"), QStringLiteral("a"));
    EXPECT_EQ(idOf("100%25"), QStringLiteral("b"));
    // Neither a pattern nor SQL.
    EXPECT_EQ(idOf("x%1"), QString());
    EXPECT_EQ(idOf("x_1?token=abc"), QString());
    EXPECT_EQ(idOf("' OR 1=1 --"), QString());
}

TEST_F(ProfileDaoTest, ListPutsTheActiveThenUsableProfilesFirst) {
    const auto remote = [this](const char* id, bool active, const char* name, qint64 used, qint64 total,
                               QDateTime expire) {
        auto entry = record(QString::fromLatin1(id), active, QString::fromLatin1(name),
                            QStringLiteral("https://s.example/") + QString::fromLatin1(id));
        entry.upload = used / 2;
        entry.download = used - used / 2;
        entry.total = total;
        entry.expire = expire;
        return entry;
    };
    const QDateTime later = time.wallNow().addDays(1);
    insert(remote("usedUp", false, "Alpha", 10, 10, later));
    insert(remote("fine", false, "Delta", 9, 10, later));
    insert(remote("zeroTotal", false, "Bravo", 9, 0, later));
    insert(remote("expiresNow", false, "Charlie", 0, 10, time.wallNow()));
    insert(record(QStringLiteral("local"), false, QStringLiteral("Echo")));
    insert(remote("active", true, "Zulu", 10, 10, later));
    insert(remote("expiresSoon", false, "Foxtrot", 0, 10, time.wallNow().addSecs(1)));

    using Ids = std::vector<QString>;
    EXPECT_EQ(ids(ProfilesSort::name, SortMode::ascending),
              (Ids{"active", "zeroTotal", "fine", "local", "expiresSoon", "usedUp", "expiresNow"}));
    EXPECT_EQ(ids(ProfilesSort::name, SortMode::descending),
              (Ids{"active", "expiresSoon", "local", "fine", "zeroTotal", "expiresNow", "usedUp"}));
}

TEST_F(ProfileDaoTest, ListByLastUpdateFollowsTime) {
    for (const char* id : {"first", "second", "third"}) {
        insert(record(QString::fromLatin1(id), false));
        time.advance(1s);
    }
    using Ids = std::vector<QString>;
    EXPECT_EQ(ids(), (Ids{"first", "second", "third"}));
    EXPECT_EQ(ids(ProfilesSort::lastUpdate, SortMode::descending), (Ids{"third", "second", "first"}));
}

TEST_F(ProfileDaoTest, ActiveAndCountWatchesGiveOnlyChanges) {
    std::vector<QString> actives;
    std::vector<qint64> counts;
    auto active = dao->watchActiveProfile().listen(
        [&](const std::optional<ProfileEntry>& entry) { actives.push_back(entry ? entry->id : QString()); });
    auto count = dao->watchProfilesCount().listen([&](qint64 value) { counts.push_back(value); });
    ASSERT_TRUE(waitUntil([&] { return !actives.empty() && !counts.empty(); }));
    insert(record(QStringLiteral("a"), true));
    insert(record(QStringLiteral("b"), false));
    ProfileEntriesCompanion rename;
    rename.name = QStringLiteral("renamed");
    runTask(dao->edit(QStringLiteral("b"), rename));
    ASSERT_TRUE(waitUntil([&] { return counts.size() == 3; }));
    runTask(dao->getById(QStringLiteral("a")));
    EXPECT_EQ(actives, (std::vector<QString>{QString(), QStringLiteral("a")}));
    EXPECT_EQ(counts, (std::vector<qint64>{0, 1, 2}));
}

} // namespace
} // namespace zelno::test
