#pragma once

// Brings a database file to the current schema version: a new file gets every table at once; an older file runs one
// step per version, each in its own transaction together with the new version number, so a failed step leaves the
// file at the version before it. A file from a newer schema is left as it is.

#include <QString>

namespace zelno {

class DbConnection;

class DbMigrator final {
public:
    explicit DbMigrator(DbConnection& connection);

    // Throws DbError; a negative stored version fails with "Unknown migration from <version>".
    void migrate();
    bool columnExists(const QString& tableName, const QString& columnName);

private:
    int userVersion();
    void writeVersion(int version);
    template <typename F> void inTransaction(F body);
    void runStep(int from);
    void addType();
    void rebuildWithType(bool legacyAlterTable);
    void addColumnIfMissing(const QString& tableName, const QString& columnName);

    DbConnection& m_connection;
};

} // namespace zelno
