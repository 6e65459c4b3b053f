/*
 * Sets up the log repository in a temporary directory and checks what it leaves on disk. The
 * set-up has to create a missing working directory with two empty log files, and to empty files
 * that are already there. A file it can't empty comes back as a failure value from init(), but as
 * an exception when the repository is made through its provider.
 */
#include "core/directories/app_directories.h"
#include "core/model/failure_error.h"
#include "features/log/data/log_repository.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;

namespace {

class LogRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString file(const QString& name) const { return QDir(workingDir).filePath(name); }
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    void write(const QString& name, const QByteArray& content) {
        QFile out(file(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    QTemporaryDir home;
    // Built from home, so it must be declared after it. The directory doesn't exist at first, so a
    // test that puts files there calls mkpath before it writes.
    QString workingDir = home.filePath(QStringLiteral("not/yet/there"));
};

TEST_F(LogRepositoryTest, CreatesTheWorkingDirectoryAndBothEmptyFiles) {
    // The service is null because init() works on the files alone.
    LogRepository repository(nullptr, LogPathResolver{workingDir});
    ASSERT_TRUE(runTask(repository.init()));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("app.log"))).size(), 0);
    EXPECT_EQ(QFileInfo(file(QStringLiteral("box.log"))).size(), 0);
    // QFileInfo::size() is 0 for a missing file too, so the size checks alone would pass without
    // any files.
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("app.log"))));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("box.log"))));
}

TEST_F(LogRepositoryTest, EmptiesTheFilesOfAnEarlierRun) {
    QDir().mkpath(workingDir);
    write(QStringLiteral("app.log"), "earlier app lines\n");
    write(QStringLiteral("box.log"), "earlier core lines\n");
    LogRepository repository(nullptr, LogPathResolver{workingDir});
    ASSERT_TRUE(runTask(repository.init()));
    EXPECT_EQ(QFileInfo(file(QStringLiteral("app.log"))).size(), 0);
    EXPECT_EQ(QFileInfo(file(QStringLiteral("box.log"))).size(), 0);
}

TEST_F(LogRepositoryTest, AFileItCannotEmptyIsAnUnexpectedFailure) {
    // This makes a directory called box.log, which can't be opened for writing as a file, so
    // emptying it fails.
    QDir().mkpath(file(QStringLiteral("box.log")));
    LogRepository repository(nullptr, LogPathResolver{workingDir});
    const auto result = runTask(repository.init());
    ASSERT_FALSE(result);
    EXPECT_TRUE(textOf(result.error()).startsWith(QStringLiteral("LogFailure.unexpected(error: cannot empty ")));
}

TEST_F(LogRepositoryTest, AFailedSetUpFailsTheProviderWithItsLogFailure) {
    QDir().mkpath(file(QStringLiteral("box.log")));
    ProviderContainer container({logPathResolverProvider.overrideWithValue(LogPathResolver{workingDir})});
    try {
        runTask(container.future(logRepositoryProvider));
        // Reached when nothing was thrown; without it a set-up that succeeds would pass the test.
        ADD_FAILURE() << "the set-up did not fail";
    } catch (const FailureError& error) {
        const LogFailure* failure = error.failure<LogFailure>();
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(textOf(*failure).startsWith(QStringLiteral("LogFailure.unexpected(error: cannot empty ")));
    }
}

TEST(LogPathResolverTest, NamesBothFilesInTheWorkingDirectory) {
    const LogPathResolver paths{QStringLiteral("/work")};
    EXPECT_EQ(paths.appFile(), QStringLiteral("/work/app.log"));
    EXPECT_EQ(paths.coreFile(), QStringLiteral("/work/box.log"));
}

} // namespace
