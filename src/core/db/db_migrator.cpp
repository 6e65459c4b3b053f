/*
 * Brings the tables from the stored user_version up to DbSchema::version. migrate() creates the
 * current tables in a file at version 0; otherwise it climbs one version at a time, each step
 * writing its new version in the transaction that changes the tables, so a failure leaves the file
 * at the last finished step. Step 1 goes through addType(), which rebuilds the profile table;
 * later steps go through runStep(). The connection must be open and outside a transaction, since
 * each step begins its own.
 */
#include "core/db/db_migrator.h"

#include "core/db/db_connection.h"
#include "core/db/db_error.h"
#include "core/db/db_schema.h"

namespace zelno {
namespace {

const QString profileTable = QStringLiteral("profile_entries");

QString quoted(const QString& name) {
    return SqlExpr::quoted(name);
}

int firstInteger(const std::vector<SqlRow>& rows) {
    if (rows.empty() || rows.front().values().empty())
        return 0;
    const auto* value = rows.front().values().front().integer();
    return value ? int(*value) : 0;
}

} // namespace

DbMigrator::DbMigrator(DbConnection& connection)
    : m_connection(connection) {}

void DbMigrator::migrate() {
    const int stored = userVersion();
    if (stored > DbSchema::version)
        throw DbError(DbError::Kind::newerSchema,
                      QStringLiteral("the database has schema version %1, newer than the %2 this version knows")
                          .arg(stored)
                          .arg(DbSchema::version));
    // SQLite gives a new file user_version 0, so it gets the current tables at once and runs no
    // step.
    if (stored == 0) {
        inTransaction([this] {
            m_connection.execute(DbSchema::profileEntries().createStatement());
            m_connection.execute(DbSchema::appProxyEntries().createStatement());
            writeVersion(DbSchema::version);
        });
        return;
    }
    // From a stored 3, step 3 runs and writes 4, then step 4 writes 5, and so on; the loop stops
    // at DbSchema::version.
    for (int from = stored; from < DbSchema::version; ++from) {
        if (from < 1)
            throw DbError(DbError::Kind::unknownVersion, QStringLiteral("Unknown migration from %1").arg(from));
        if (from == 1) {
            addType();
            continue;
        }
        inTransaction([this, from] {
            runStep(from);
            writeVersion(from + 1);
        });
    }
}

bool DbMigrator::columnExists(const QString& tableName, const QString& columnName) {
    for (const auto& row :
         m_connection.query(QStringLiteral("PRAGMA table_info(") + tableName + QStringLiteral(");"))) {
        if (row.value(u"name") == SqlValue(columnName))
            return true;
    }
    return false;
}

int DbMigrator::userVersion() {
    return firstInteger(m_connection.query(QStringLiteral("PRAGMA user_version")));
}

void DbMigrator::writeVersion(int version) {
    m_connection.execute(QStringLiteral("pragma user_version = ") + QString::number(version));
}

template <typename F> void DbMigrator::inTransaction(F body) {
    m_connection.beginTransaction();
    try {
        body();
        // The commit is inside the try, so a refused commit is rolled back as well.
        m_connection.commitTransaction();
    } catch (...) {
        m_connection.rollbackTransaction();
        throw;
    }
}

void DbMigrator::runStep(int from) {
    switch (from) {
    case 2:
        m_connection.execute(DbSchema::geoAssetEntriesV3().createStatement());
        break;
    case 3:
        addColumnIfMissing(profileTable, QStringLiteral("test_url"));
        break;
    case 4:
        m_connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(QStringLiteral("geo_asset_entries")) +
                             QLatin1Char(';'));
        // The values stay and only the name changes: a file from version 2 gets test_url in step
        // 3, has it renamed here and loses it in step 5.
        m_connection.execute(QStringLiteral("ALTER TABLE ") + quoted(profileTable) + QLatin1Char(' ') +
                             QStringLiteral("RENAME COLUMN ") + quoted(QStringLiteral("test_url")) + QLatin1Char(' ') +
                             QStringLiteral("TO ") + quoted(QStringLiteral("profile_override")) + QLatin1Char(';'));
        addColumnIfMissing(profileTable, QStringLiteral("user_override"));
        addColumnIfMissing(profileTable, QStringLiteral("populated_headers"));
        m_connection.execute(DbSchema::appProxyEntriesV5().createStatement());
        break;
    case 5:
        m_connection.execute(QStringLiteral("ALTER TABLE ") + quoted(profileTable) + QStringLiteral(" DROP COLUMN ") +
                             quoted(QStringLiteral("profile_override")));
        break;
    }
}

// Version 1 to 2: the profile table is rebuilt with `type`, every existing row being a remote profile. Foreign keys
// can only be switched outside a transaction.
void DbMigrator::addType() {
    const bool foreignKeys = firstInteger(m_connection.query(QStringLiteral("PRAGMA foreign_keys"))) != 0;
    const bool legacyAlterTable = firstInteger(m_connection.query(QStringLiteral("PRAGMA legacy_alter_table"))) != 0;
    // Dropping a table with foreign keys on first deletes its rows, which could set off actions in
    // tables that refer to it.
    if (foreignKeys)
        m_connection.execute(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    try {
        inTransaction([this, legacyAlterTable] {
            rebuildWithType(legacyAlterTable);
            writeVersion(2);
        });
    } catch (...) {
        // inTransaction() has rolled back by now, so the switch takes effect again.
        if (foreignKeys)
            m_connection.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
        throw;
    }
    if (foreignKeys)
        m_connection.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

void DbMigrator::rebuildWithType(bool legacyAlterTable) {
    const QString temporaryTable = QStringLiteral("tmp_for_copy_") + profileTable;
    // Dropping the table takes its indexes and triggers with it, so their SQL is saved first. An
    // index SQLite made for a constraint has no SQL and is skipped; the constraints of the new
    // table bring their own.
    QStringList kept;
    const std::vector<SqlValue> tableName{SqlValue(profileTable)};
    for (const auto& row : m_connection.query(
             QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?;"), tableName)) {
        const auto* type = row.value(u"type").text();
        const auto* sql = row.value(u"sql").text();
        if (type && sql &&
            (*type == QStringLiteral("trigger") || *type == QStringLiteral("view") || *type == QStringLiteral("index")))
            kept << *sql;
    }

    const TableLayout layout = DbSchema::profileEntriesV2(temporaryTable);
    m_connection.execute(layout.createStatement());
    QStringList targets;
    QStringList sources;
    for (const auto& column : layout.columns) {
        targets << quoted(column.name);
        // The old table has no type column, so each row gets the literal 'remote'. Both lists
        // follow layout.columns, so names and values line up.
        sources << (column.name == QStringLiteral("type") ? QStringLiteral("'remote'") : quoted(column.name));
    }
    m_connection.execute(QStringLiteral("INSERT INTO ") + temporaryTable + QStringLiteral(" (") +
                         targets.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                         sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + quoted(profileTable) +
                         QLatin1Char(';'));
    m_connection.execute(QStringLiteral("DROP TABLE ") + quoted(profileTable));

    bool switchedLegacy = false;
    // Without legacy mode the rename also checks views and triggers, and a view on the table just
    // dropped would make it fail. switchedLegacy is set only when the mode was off and could be
    // turned on, so the connection gets its earlier setting back afterwards.
    if (!legacyAlterTable) {
        try {
            m_connection.execute(QStringLiteral("pragma legacy_alter_table = 1;"));
            switchedLegacy = true;
        } catch (const DbError&) {
            // Without the legacy behaviour the rename would rewrite views; they are dropped and made again below.
            const std::vector<SqlValue> viewType{SqlValue(QStringLiteral("view"))};
            for (const auto& row :
                 m_connection.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = ?;"), viewType)) {
                const auto* name = row.value(u"name").text();
                const auto* sql = row.value(u"sql").text();
                // A view saved twice would be created twice, and the second CREATE would fail.
                if (sql && !kept.contains(*sql))
                    kept << *sql;
                if (name)
                    m_connection.execute(QStringLiteral("DROP VIEW ") + quoted(*name) + QLatin1Char(';'));
            }
        }
    }
    try {
        m_connection.execute(QStringLiteral("ALTER TABLE ") + quoted(temporaryTable) + QStringLiteral(" RENAME TO ") +
                             quoted(profileTable));
    } catch (...) {
        if (switchedLegacy)
            m_connection.execute(QStringLiteral("pragma legacy_alter_table = 0;"));
        throw;
    }
    if (switchedLegacy)
        m_connection.execute(QStringLiteral("pragma legacy_alter_table = 0;"));
    // Only now does the table carry its final name, which the saved statements refer to.
    for (const auto& sql : kept)
        m_connection.execute(sql);
}

void DbMigrator::addColumnIfMissing(const QString& tableName, const QString& columnName) {
    // SQLite has no ADD COLUMN IF NOT EXISTS, and adding a column twice is an error.
    if (columnExists(tableName, columnName))
        return;
    m_connection.execute(QStringLiteral("ALTER TABLE ") + quoted(tableName) + QStringLiteral(" ADD COLUMN ") +
                         DbSchema::column(columnName).definition() + QLatin1Char(';'));
}

} // namespace zelno
