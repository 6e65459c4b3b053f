#pragma once

// The SQLite connection. Lives on the database worker and is only ever touched there: opened on first use, with
// prepared statements kept for reuse, and a record of the tables written since the last commit.

#include "core/db/db_error.h"
#include "core/db/sql_row.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <exception>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zelno {

class DbError;

class DbConnection final {
public:
    explicit DbConnection(QString filePath);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // The schema version stored in the file, read over a read-only connection; none when the file is missing or
    // SQLite cannot read it.
    static std::optional<int> storedVersion(const QString& filePath);

    // Opens the file and brings its schema to the current version, once. A failure is kept: every later call
    // throws it again, for as long as the connection lives.
    void ensureOpen();
    // Where a damaged file was moved when the connection opened, so the user can be told; empty when it was sound.
    const QString& setAsideFile() const { return m_setAsideFile; }

    // One statement with its bound values; throws DbError.
    std::vector<SqlRow> query(const QString& sql, const std::vector<SqlValue>& args = {});
    void execute(const QString& sql, const std::vector<SqlValue>& args = {});
    // Rows changed by the last insert, update or delete.
    qint64 changes() const;

    bool inTransaction() const;
    void beginTransaction();
    void commitTransaction();
    // Never throws; forgets the writes of the transaction.
    void rollbackTransaction() noexcept;

    void markWritten(const QString& table);
    // The tables written since the last call, once their writes are committed; empty inside a transaction.
    QSet<QString> takeCommittedWrites();

private:
    void open();
    void openFile();
    // A file SQLite cannot read as a database, or one with a version no app ever wrote.
    static bool isDamage(const DbError& error);
    // The error that tells the user which file cannot be used and why.
    UnusableDatabaseError unusable(const DbError& error) const;
    // Moves the file and its journals to "<file>.bad-<local time>"; the new name.
    QString setAside();
    void close() noexcept;
    sqlite3_stmt* prepared(const QString& sql);
    std::vector<SqlRow> run(const QString& sql, const std::vector<SqlValue>& args, bool collectRows);

    QString m_filePath;
    sqlite3* m_db = nullptr;
    bool m_ready = false;
    std::exception_ptr m_openFailure;
    QString m_setAsideFile;
    QHash<QString, sqlite3_stmt*> m_statements;
    QSet<QString> m_writtenTables;
};

} // namespace zelno
