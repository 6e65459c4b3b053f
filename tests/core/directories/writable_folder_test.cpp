#include "core/directories/writable_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zelno;

namespace {

void makeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

struct FolderCase {
    const char* name;
    // The folder asked for, below `home`, and what stands in the way; the path the error names, or none.
    QString folder;
    std::function<void(const QDir& home)> prepare;
    std::optional<QString> refused;
};

TEST(WritableFolder, IsMadeWhenMissingAndRefusedWhenSomethingElseStandsThere) {
    const std::vector<FolderCase> cases{
        {"an existing folder", QStringLiteral("data"), [](const QDir& home) { home.mkpath(QStringLiteral("data")); },
         std::nullopt},
        {"missing with its parents", QStringLiteral("a/b/data"), [](const QDir&) {}, std::nullopt},
        {"a file in its place", QStringLiteral("data"),
         [](const QDir& home) { makeFile(home.filePath(QStringLiteral("data"))); }, QStringLiteral("data")},
        {"a file in its parent's place", QStringLiteral("parent/data"),
         [](const QDir& home) { makeFile(home.filePath(QStringLiteral("parent"))); }, QStringLiteral("parent/data")},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QDir home(temporary.path());
        c.prepare(home);
        const QString folder = home.filePath(c.folder);
        try {
            requireWritableFolder(folder);
            EXPECT_FALSE(c.refused) << "accepted";
            EXPECT_TRUE(QFileInfo(folder).isDir());
            // The file it tried is gone.
            EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        } catch (const UnwritableFolderError& error) {
            ASSERT_TRUE(c.refused) << error.what();
            EXPECT_EQ(error.path(), QDir::toNativeSeparators(home.filePath(*c.refused)));
            EXPECT_EQ(std::string(error.what()), "cannot write in the folder " +
                                                     QDir::toNativeSeparators(home.filePath(*c.refused)).toStdString());
        }
    }
}

TEST(WritableFolder, AFolderWithoutWriteAccessIsRefused) {
    QTemporaryDir temporary;
    const QString folder = QDir(temporary.path()).filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QFile attempt(QDir(folder).filePath(QStringLiteral("attempt")));
    if (attempt.open(QIODevice::WriteOnly)) {
        attempt.remove();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "this user writes past the folder's permissions (an administrator)";
    }

    EXPECT_THROW(requireWritableFolder(folder), UnwritableFolderError);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
