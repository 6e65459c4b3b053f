#include "core/utils/atomic_file.h"
#include "core/utils/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zelno {
namespace {

constexpr auto kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A umask that leaves new files open to everyone, restored when the test ends.
class OpenUmask {
public:
    OpenUmask()
        : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

QStringList filesOf(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::Files);
}

TEST(AtomicFileTest, TheFileIsTheUsersAloneWhileItIsWrittenAndWhenItIsInPlace) {
    const OpenUmask umask;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("config.json"));
    AtomicFile file(target, kUserOnly);
    ASSERT_TRUE(file.write("{\"token\":\"t\"}"));

    const QStringList partial = filesOf(folder);
    ASSERT_EQ(partial.size(), 1);
    EXPECT_TRUE(AtomicFile::isLeftover(partial.front()));
    EXPECT_EQ(QFile::permissions(folder.filePath(partial.front())) & kOthers, QFileDevice::Permissions());
    EXPECT_FALSE(QFile::exists(target));

    ASSERT_TRUE(file.commit());
    EXPECT_EQ(filesOf(folder), QStringList{QStringLiteral("config.json")});
    EXPECT_EQ(QFile::permissions(target) & kOthers, QFileDevice::Permissions());
}

TEST(AtomicFileTest, AFileNeverCommittedLeavesTheOldContentAndNoPart) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(saveFileAtomically(target, "old", kUserOnly));
    {
        AtomicFile file(target, kUserOnly);
        ASSERT_TRUE(file.write("new, but cut off"));
    }
    EXPECT_EQ(filesOf(folder), QStringList{QStringLiteral("settings.json")});
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "old");
}

} // namespace
} // namespace zelno
