#include "core/directories/app_directories.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;

namespace {

class AppDirectoriesTest : public testing::Test {
protected:
    void useDataHome(const QString& path) { qputenv("XDG_DATA_HOME", QFile::encodeName(path)); }

    QTemporaryDir home;
    ProviderContainer container;
};

TEST_F(AppDirectoriesTest, CreatesTheApplicationSupportDirectoryWithItsParents) {
    useDataHome(home.filePath(QStringLiteral("not/yet/there")));
    const QString support = AppDirectories::applicationSupportDirectory();
    ASSERT_TRUE(support.startsWith(home.filePath(QStringLiteral("not/yet/there/"))));

    const AppDirectoriesRecord record = runTask(container.future(appDirectoriesProvider));

    EXPECT_EQ(record, (AppDirectoriesRecord{.baseDir = support,
                                            .tempDir = QDir(support).filePath(QStringLiteral("temp")),
                                            .workingDir = support}));
    EXPECT_TRUE(QFileInfo(support).isDir());
    // The core's temporary folder is the app's own, not the one every local user writes in.
    EXPECT_TRUE(QFileInfo(record.tempDir).isDir());
    EXPECT_EQ(QFileInfo(record.tempDir).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(runTask(container.notifier(appDirectoriesProvider).getDatabaseDirectory()), support);
}

TEST_F(AppDirectoriesTest, FailsWhenTheDirectoryCannotBeCreated) {
    const QString blocker = home.filePath(QStringLiteral("a-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    useDataHome(blocker);

    EXPECT_THROW(runTask(container.future(appDirectoriesProvider)), std::runtime_error);
}

TEST(AppDirectoriesRecordTest, TextForm) {
    EXPECT_EQ(textOf(AppDirectoriesRecord{.baseDir = "/b", .tempDir = "/t", .workingDir = "/w"}),
              QStringLiteral("AppDirectoriesRecord(baseDir: /b, tempDir: /t, workingDir: /w)"));
}

} // namespace
