#pragma once

// Every failure of the database layer. Thrown on the worker and rethrown where the caller awaits the result.

#include <QString>
#include <stdexcept>

namespace zelno {

class DbError : public std::runtime_error {
public:
    enum class Kind {
        sqlite,          // SQLite refused a statement; `sqliteCode` holds its extended result code
        invalidData,     // a companion failed validation before any SQL was written
        invalidArgument, // a value that cannot be stored
        unknownVersion,  // a stored version no migration starts from
        unreadableRow,   // a stored value that does not map to the row type
        badState,        // a single-row read met several rows, or the database is gone
        newerSchema,     // the file was written by a newer version of the app; it is left as it is
    };

    DbError(Kind kind, const QString& message, int sqliteCode = 0);

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }
    int sqliteCode() const { return m_sqliteCode; }

private:
    Kind m_kind;
    int m_sqliteCode;
};

// A file written by a newer version of the app, whose schema this version does not know; it is left as it is.
class NewerSchemaError final : public DbError {
public:
    NewerSchemaError(QString file, int found, int known);

    const QString& file() const { return m_file; }
    int found() const { return m_found; }
    int known() const { return m_known; }

private:
    QString m_file;
    int m_found;
    int m_known;
};

// A database file that cannot be opened as it stands: a folder in its place, a lock another program holds, or another
// refusal of SQLite's. It is left as it is.
class UnusableDatabaseError final : public DbError {
public:
    enum class Reason { folder, locked, other };

    UnusableDatabaseError(QString file, Reason reason, const DbError& cause);

    const QString& file() const { return m_file; }
    Reason reason() const { return m_reason; }

private:
    QString m_file;
    Reason m_reason;
};

} // namespace zelno
