/*
 * Tests on real files in temporary folders that AtomicFile writes to a separate part file and that
 * the target changes only on `commit`. The tests look into the folder before a commit, after one,
 * after an object is dropped without one, and after a write that fails. Two guards change the
 * umask and the file size limit, which hold for the whole process, and put them back when they go
 * out of scope.
 */
#include "platform/atomic_file.h"
#include "platform/save_file_atomically.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace zelno {
namespace {

constexpr auto kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Used as a mask: a file is the user's alone when none of these bits remain in its permissions.
constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A umask that leaves new files open to everyone, restored when the test ends.
class OpenUmask {
public:
    // With nothing masked, tight permissions can only come from AtomicFile; a strict umask would
    // hide a file created too open.
    OpenUmask()
        : m_previous(::umask(0)) {}
    ~OpenUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Files of this process cannot grow past `bytes` while it lives: the disk seems full to them (the write that reaches
// the limit is cut short, the next fails).
class FileSizeLimit {
public:
    // Passing the limit raises SIGXFSZ, which ends the process by default. It is ignored before
    // the limit is set, so the write fails with an error instead.
    explicit FileSizeLimit(rlim_t bytes)
        : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The reverse of the constructor: the limit goes first, so the old signal handling is not back
    // while the limit still applies.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    void (*m_signal)(int);
    rlimit m_previous{};
};

// QDir lists by name, ignoring case, so expected lists have to be written in that order.
QStringList filesOf(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::Files);
}

TEST(AtomicFileTest, TheFileIsTheUsersAloneWhileItIsWrittenAndWhenItIsInPlace) {
    const OpenUmask umask;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("config.json"));
    AtomicFile file(target, kUserOnly);
    ASSERT_TRUE(file.write("{\"token\":\"t\"}"));

    // Nothing is committed yet, so the one file in the folder is the part.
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
        // Destroyed at the end of this block without a commit, which must remove its part and
        // leave the target alone.
        AtomicFile file(target, kUserOnly);
        ASSERT_TRUE(file.write("new, but cut off"));
    }
    EXPECT_EQ(filesOf(folder), QStringList{QStringLiteral("settings.json")});
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "old");
}

TEST(AtomicFileTest, AWriteTheDiskCutsShortSaysWhyAndLeavesNoPart) {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("download.json"));
    {
        // Declared before the limit and so destroyed after it: the part is cleaned up with the
        // limit already lifted.
        AtomicFile file(target, kUserOnly);
        const FileSizeLimit limit(48 * 1024);
        // 20 KiB fit under the 48 KiB limit, 20 + 64 = 84 KiB do not. The chain accepts the
        // failure from whichever step reports it, as written data may be buffered until later.
        EXPECT_FALSE(file.write(QByteArray(20 * 1024, 'a')) && file.write(QByteArray(64 * 1024, 'b')) && file.commit());
        EXPECT_EQ(file.errorString(), QStringLiteral("File too large"));
    }
    EXPECT_TRUE(filesOf(folder).isEmpty());
}

TEST(AtomicFileTest, LeftoversOfOneFileAreRemovedAndEverythingElseStays) {
    QTemporaryDir folder;
    // Only the first two are leftovers of settings.json: its name, a dot, lower-case hex digits
    // and ".part". The others miss by one detail each, such as "old" not being hex, no digits at
    // all, upper case, another file's name or something after ".part".
    const QStringList names{QStringLiteral("settings.json.0af3.part"),
                            QStringLiteral("settings.json.9.part"),
                            QStringLiteral("settings.json"),
                            QStringLiteral("settings.json.bad"),
                            QStringLiteral("settings.json.old.part"),
                            QStringLiteral("other.json.0af3.part"),
                            QStringLiteral("settings.jsonx.0af3.part"),
                            QStringLiteral("settings.json..part"),
                            QStringLiteral("settings.json.0AF3.part"),
                            QStringLiteral("settings.json.0af3.part.old")};
    for (const QString& name : names)
        ASSERT_TRUE(saveFileAtomically(folder.filePath(name), "{}", kUserOnly));

    AtomicFile::removeLeftoversOf(folder.filePath(QStringLiteral("settings.json")));

    EXPECT_EQ(filesOf(folder),
              (QStringList{"other.json.0af3.part", "settings.json", "settings.json..part", "settings.json.0AF3.part",
                           "settings.json.0af3.part.old", "settings.json.bad", "settings.json.old.part",
                           "settings.jsonx.0af3.part"}));
}

} // namespace
} // namespace zelno
