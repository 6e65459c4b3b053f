/*
 * Exercises the JSON file behind the preferences: which types survive a restart, what happens to a
 * file that can't be read, and how writes are ordered, flushed and reported when they fail. Tests
 * of reading put a file in place before `open()`; tests of writing open first and then compare the
 * disk with the store's own answers. A rejected file is moved to a `.bad` name beside the
 * original, and the store starts empty.
 */
#include "core/preferences/preferences.h"
#include "preferences_test_support.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using namespace zelno;
using namespace zelno::test;

namespace {

class SharedPreferencesTest : public PreferencesFixture {};

TEST_F(SharedPreferencesTest, KeepsEveryKindInAJsonFileOnlyTheUserCanRead) {
    open();
    auto store = preferences();
    EXPECT_TRUE(runTask(store->setString(QStringLiteral("text"), QStringLiteral("zelno"))));
    EXPECT_TRUE(runTask(store->setBool(QStringLiteral("flag"), true)));
    EXPECT_TRUE(runTask(store->setInt(QStringLiteral("count"), 6450)));
    EXPECT_TRUE(runTask(store->setDouble(QStringLiteral("ratio"), 1.0)));

    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"text":"zelno","flag":true,"count":6450,"ratio":1.0})"));
    // The JSON comparison above treats 1 and 1.0 as equal, so the text is checked as well. Written
    // as plain 1, the ratio would come back as an integer.
    EXPECT_TRUE(storeFileBytes().contains("\"ratio\":1.0"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(storePath()).constData(), &status), 0);
    // The mask removes the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600);

    // Reopening forces a read from disk, where the kinds must still be distinct: 6450 an integer,
    // 1.0 a double.
    open();
    store = preferences();
    EXPECT_EQ(store->get(QStringLiteral("count")), PreferenceValue(qint64(6450)));
    EXPECT_EQ(store->get(QStringLiteral("ratio")), PreferenceValue(1.0));
    EXPECT_EQ(store->getString(QStringLiteral("text")), QStringLiteral("zelno"));
    EXPECT_EQ(store->getString(QStringLiteral("missing")), std::nullopt);
    // A missing key gives an empty optional, but a value of another kind throws.
    EXPECT_THROW(store->getInt(QStringLiteral("flag")), PreferenceTypeError);
}

class UnreadableStoreTest : public PreferencesFixture, public testing::WithParamInterface<const char*> {};

TEST_P(UnreadableStoreTest, IsSetAsideAndTheAppStartsWithDefaults) {
    writeStoreFile(GetParam());

    open();

    ASSERT_FALSE(logs->lines().filter(QStringLiteral("E preferences: error initializing preferences")).isEmpty());
    QFile bad(storePath() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray(GetParam()));
    // The file is moved, not copied, so its old place is free for the next write.
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_EQ(container->read(Preferences::autoCheckIp), true);
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(868, 668));

    // Saving works again at once, and the new file holds this key alone because nothing was
    // carried over.
    runTask(container->notifier(Preferences::introCompleted).update(true));
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"intro_completed":true})"));
}

// The cases are JSON that was cut short, valid JSON that is an array instead of an object, and
// bytes that are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableStoreTest,
                         testing::Values("{\"intro_completed\": tru", "[1, 2]", "\xff\xfe"));

TEST_F(SharedPreferencesTest, TheLogDoesNotQuoteAnUnreadableFile) {
    // `\q` is no JSON escape, so parsing fails just after the password. The JSON library's own
    // error text quotes what it last read, so it must not reach the log as it is.
    writeStoreFile(R"({"lan_sharing_password":"hunter2-secret\q"})");

    open();

    EXPECT_TRUE(logs->everything().contains(QStringLiteral("unreadable preference file: invalid JSON at byte")));
    EXPECT_FALSE(logs->everything().contains(QStringLiteral("hunter2")));
}

TEST_F(SharedPreferencesTest, AFileOverItsCapIsSetAsideUnread) {
    // Valid JSON, only larger than 4 MiB.
    const QByteArray bytes = R"({"locale":")" + QByteArray(4 * 1024 * 1024, 'a') + R"("})";
    // The text around the filler adds 13 bytes, so the file has 4194317 bytes against a cap of
    // 4194304.
    writeStoreFile(bytes);

    open();

    EXPECT_TRUE(logs->everything().contains(QStringLiteral("unreadable preference file: larger than 4194304 bytes")));
    EXPECT_EQ(QFileInfo(storePath() + QStringLiteral(".bad")).size(), bytes.size());
    EXPECT_EQ(container->read(Preferences::introCompleted), false);
}

TEST_F(SharedPreferencesTest, WritesThatAKilledRunLeftUnfinishedAreRemovedAtTheNextStart) {
    writeStoreFile(R"({"locale":"fa"})");
    const QDir folder = QFileInfo(storePath()).absoluteDir();
    // A leftover carries the store's file name, a hexadecimal middle and `.part`. Each name in
    // `kept` misses one of these: the ending, the store's name or the hexadecimal middle.
    const QString leftover = storePath() + QStringLiteral(".3f9a0c41d2e7b655.part");
    const QStringList kept{QStringLiteral("shared_preferences.json.bad"), QStringLiteral("db.sqlite.1a2b.part"),
                           QStringLiteral("shared_preferences.json.notes.part")};
    const QStringList written = QStringList(kept) << QFileInfo(leftover).fileName();
    for (const QString& name : written) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"locale":)");
    }

    open();

    EXPECT_FALSE(QFile::exists(leftover));
    for (const QString& name : kept)
        EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    EXPECT_EQ(preferences()->getString(QStringLiteral("locale")), QStringLiteral("fa"));
}

TEST_F(SharedPreferencesTest, FlushWaitsForEveryEarlierWrite) {
    open();
    auto store = preferences();
    {
        // Neither task is awaited, and both handles are gone when the block ends. The writes must
        // still finish, and `flush()` must wait for them.
        auto first = store->setString(QStringLiteral("locale"), QStringLiteral("fa"));
        auto second = store->setBool(QStringLiteral("silent_start"), true);
    }

    runTask(store->flush());

    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"locale":"fa","silent_start":true})"));
}

TEST_F(SharedPreferencesTest, AFailedWriteChangesNothing) {
    open();
    auto store = preferences();
    ASSERT_TRUE(runTask(store->setString(QStringLiteral("locale"), QStringLiteral("fa"))));
    blockStoreFile();

    // A failed write is reported as false, not as an exception. Memory must keep "fa" after both
    // the failed change and the failed removal, with one warning for each.
    EXPECT_FALSE(runTask(store->setString(QStringLiteral("locale"), QStringLiteral("en"))));
    EXPECT_FALSE(runTask(store->remove(QStringLiteral("locale"))));

    EXPECT_EQ(store->getString(QStringLiteral("locale")), QStringLiteral("fa"));
    EXPECT_EQ(logs->lines().filter(QStringLiteral("W preferences: error writing preferences [locale]")).size(), 2);
}

TEST_F(SharedPreferencesTest, WritesLandInTheOrderTheyWereMade) {
    open();
    auto store = preferences();
    auto first = store->setString(QStringLiteral("locale"), QStringLiteral("fa"));
    auto second = store->remove(QStringLiteral("locale"));
    auto third = store->setString(QStringLiteral("locale"), QStringLiteral("ru"));

    // The tasks are awaited out of order on purpose: the order of the calls decides the result.
    // Were the removal to land last, the key would be missing instead of "ru".
    EXPECT_TRUE(runTask(std::move(third)));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(store->getString(QStringLiteral("locale")), QStringLiteral("ru"));
    EXPECT_EQ(storeFile(), nlohmann::json::parse(R"({"locale":"ru"})"));
}

TEST_F(SharedPreferencesTest, OpeningLogsOnThePreferencesLogger) {
    open();
    // No file exists yet, and that is not an error: this single line is all that opening logs.
    EXPECT_EQ(logs->lines(), QStringList{QStringLiteral("D preferences: initializing preferences")});
}

} // namespace
