/*
 * Checks that dbProvider gives one shared database per container, placed in the application's data
 * directory, with XDG_DATA_HOME pointed at a temporary folder meanwhile.
 */
#include "core/db/db_provider.h"
#include "core/db/profile_entries_table.h"
#include "stored_profiles.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(DbProvider, OneDatabaseInTheApplicationSupportDirectory) {
    QTemporaryDir home;
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    {
        // The block destroys the container, and with it the provider's state, before the variable
        // is restored and the folder removed.
        ProviderContainer container;
        const auto directories = test::runTask(container.future(appDirectoriesProvider));
        const auto db = container.read(dbProvider);
        EXPECT_EQ(dbProvider.name(), QStringLiteral("dbProvider"));
        EXPECT_EQ(container.read(dbProvider), db);
        // Reading the provider creates no file; the first query does.
        EXPECT_FALSE(QFile::exists(directories.baseDir + QStringLiteral("/db.sqlite")));
        test::storedProfiles(*db);
        EXPECT_TRUE(QFile::exists(directories.baseDir + QStringLiteral("/db.sqlite")));
    }
    if (hadHome)
        qputenv("XDG_DATA_HOME", previousHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace zelno
