/*
 * Runs SQL against one SQLite file and turns SQLite's failures into DbError. ensureOpen() has to
 * come first: it opens the file, checks its pages and migrates it, and it sets a damaged file
 * aside and starts a new one. After that query() and execute() go through run(), which takes a
 * cached statement, binds the values, steps it and resets it. Table names given to markWritten()
 * gather until takeCommittedWrites() hands them over outside a transaction, or a rollback drops
 * them.
 */
#include "core/db/db_connection.h"

#include "core/db/db_error.h"
#include "core/db/db_migrator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <sqlite3.h>

namespace zelno {
namespace {

// Enough for every statement shape the program uses; beyond it the cache starts over.
constexpr qsizetype statementCacheLimit = 128;

// Once per process, before SQLite's first use, which fixes its settings.
void prepareSqlite() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        // A database of a few pages gets page by page what SQLite would otherwise reserve at its first read: twenty
        // pages (87 KiB) for each database of a connection, its temporary one included.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        // This must follow sqlite3_config: sqlite3_mprintf may initialise the library, and after
        // that sqlite3_config is refused. The string comes from SQLite's own allocator because
        // SQLite may free it itself.
        sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::tempPath().toUtf8().constData());
    });
}

// The message belongs to the latest call on the handle, so this must run before any other call on
// it. Without a handle only the bare code can be explained.
DbError sqliteError(sqlite3* db, int code) {
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    return DbError(DbError::Kind::sqlite, message, db ? sqlite3_extended_errcode(db) : code);
}

void bind(sqlite3* db, sqlite3_stmt* statement, int index, const SqlValue& value) {
    int code = SQLITE_OK;
    if (value.isNull()) {
        code = sqlite3_bind_null(statement, index);
    } else if (const auto* integer = value.integer()) {
        code = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* real = value.real()) {
        code = sqlite3_bind_double(statement, index, *real);
    } else if (const auto* text = value.text()) {
        // The UTF-8 copy dies at the end of this branch, so SQLITE_TRANSIENT makes SQLite take its
        // own.
        const QByteArray utf8 = text->toUtf8();
        code = sqlite3_bind_text64(statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    } else {
        const QByteArray& blob = *value.blob();
        code = sqlite3_bind_blob64(statement, index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
    }
    if (code != SQLITE_OK)
        throw sqliteError(db, code);
}

SqlValue columnValue(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT:
        return SqlValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                                          sqlite3_column_bytes(statement, index)));
    case SQLITE_BLOB:
        return SqlValue(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, index)),
                                   sqlite3_column_bytes(statement, index)));
    default:
        return SqlValue();
    }
}

} // namespace

std::optional<int> DbConnection::storedVersion(const QString& filePath) {
    if (!QFile::exists(filePath))
        return std::nullopt;
    prepareSqlite();
    sqlite3* db = nullptr;
    std::optional<int> version;
    if (sqlite3_open_v2(filePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        // A file that is no database may open without complaint and fail only at the prepare or
        // the step; the version stays empty then too.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close_v2(db);
    return version;
}

DbConnection::DbConnection(QString filePath)
    : m_filePath(std::move(filePath)) {}

DbConnection::~DbConnection() {
    close();
}

void DbConnection::ensureOpen() {
    if (m_ready)
        return;
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
    try {
        open();
        m_ready = true;
    } catch (...) {
        m_openFailure = std::current_exception();
        close();
        throw;
    }
}

// The inner try answers damage with one second attempt; the outer one turns what remains,
// including a failed move or a failed second open, into an UnusableDatabaseError.
void DbConnection::open() {
    prepareSqlite();
    try {
        try {
            openFile();
        } catch (const DbError& error) {
            if (!isDamage(error))
                throw;
            // A damaged file would stop every start: it is kept aside for the user, and the app starts with an empty
            // one.
            close();
            m_setAsideFile = setAside();
            openFile();
        }
    } catch (const NewerSchemaError&) {
        // It derives from DbError, so it has to be caught first to keep its own type.
        throw;
    } catch (const DbError& error) {
        throw unusable(error);
    }
    // Subscription links carry access tokens; SQLite gives its journal files the same mode.
    QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void DbConnection::openFile() {
    const int code = sqlite3_open_v2(m_filePath.toUtf8().constData(), &m_db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK)
        throw sqliteError(m_db, code);
    sqlite3_extended_result_codes(m_db, 1);
    // Reads every page once, so a cut-off or overwritten file shows here and not in the middle of the run.
    const auto check = query(QStringLiteral("PRAGMA quick_check"));
    // A sound file gives the single row "ok"; otherwise the rows describe problems. SQLITE_CORRUPT
    // makes isDamage() accept the error, so open() sets the file aside.
    if (check.size() != 1 || check.front().values().front() != SqlValue(QStringLiteral("ok")))
        throw DbError(DbError::Kind::sqlite, QStringLiteral("database disk image is malformed"), SQLITE_CORRUPT);
    DbMigrator(*this).migrate();
}

UnusableDatabaseError DbConnection::unusable(const DbError& error) const {
    // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff = 5,
    // which is SQLITE_BUSY.
    const int primary = error.sqliteCode() & 0xff;
    auto reason = UnusableDatabaseError::Reason::other;
    if (QFileInfo(m_filePath).isDir())
        reason = UnusableDatabaseError::Reason::folder;
    else if (error.kind() == DbError::Kind::sqlite && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED))
        reason = UnusableDatabaseError::Reason::locked;
    return UnusableDatabaseError(m_filePath, reason, error);
}

bool DbConnection::isDamage(const DbError& error) {
    const int primary = error.sqliteCode() & 0xff;
    // An unknown version counts as damage too: a stored version of -1 makes the migrator throw it,
    // and open() then starts a new file.
    return (error.kind() == DbError::Kind::sqlite && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)) ||
           error.kind() == DbError::Kind::unknownVersion;
}

QString DbConnection::setAside() {
    const QString suffix =
        QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString aside = m_filePath + suffix;
    if (!QFile::rename(m_filePath, aside))
        throw DbError(DbError::Kind::badState, QStringLiteral("cannot move the damaged database aside"));
    // Its journal belongs to it and must not be replayed into the new file.
    for (const auto* journal : {"-journal", "-wal", "-shm"}) {
        // SQLite looks for a journal under the database name plus its ending, so the same suffix
        // keeps the pair together: "db.sqlite-wal" becomes "db.sqlite.bad-<time>-wal".
        const QString path = m_filePath + QLatin1String(journal);
        if (QFile::exists(path))
            QFile::rename(path, aside + QLatin1String(journal));
    }
    return aside;
}

void DbConnection::close() noexcept {
    // Statements go before the handle they belong to. sqlite3_close_v2 accepts a null handle, so
    // closing again in the destructor after a failed open does nothing.
    for (auto* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// The exact SQL text is the key, so values belong in parameters and not in the text. With 128
// statements held, a 129th text finalizes them all before it is compiled; run() has no statement
// in use at that moment.
sqlite3_stmt* DbConnection::prepared(const QString& sql) {
    if (auto found = m_statements.constFind(sql); found != m_statements.cend())
        return *found;
    if (m_statements.size() >= statementCacheLimit) {
        for (auto* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int code =
        sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK)
        throw sqliteError(m_db, code);
    // SQLite reports success but gives no statement for text holding only blanks or comments.
    if (!statement)
        throw DbError(DbError::Kind::invalidArgument, QStringLiteral("Empty SQL statement"));
    m_statements.insert(sql, statement);
    return statement;
}

std::vector<SqlRow> DbConnection::run(const QString& sql, const std::vector<SqlValue>& args, bool collectRows) {
    sqlite3_stmt* statement = prepared(sql);
    // Resets even when binding or stepping throws: a cached statement left midway could keep its
    // read lock, and its old bindings would still be there at the next use.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{statement};
    // SQLite reads an unbound parameter as NULL, so a missing value would otherwise go unnoticed.
    // Parameters count from 1, args from 0.
    if (sqlite3_bind_parameter_count(statement) != int(args.size()))
        throw DbError(DbError::Kind::invalidArgument, QStringLiteral("Statement expects %1 values, %2 given")
                                                          .arg(sqlite3_bind_parameter_count(statement))
                                                          .arg(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i)
        bind(m_db, statement, int(i) + 1, args[i]);

    std::vector<SqlRow> rows;
    QStringList names;
    const int columnCount = sqlite3_column_count(statement);
    if (collectRows) {
        for (int i = 0; i < columnCount; ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
    }
    while (true) {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            break;
        if (code != SQLITE_ROW)
            throw sqliteError(m_db, code);
        if (!collectRows)
            continue;
        std::vector<SqlValue> values;
        values.reserve(std::size_t(columnCount));
        for (int i = 0; i < columnCount; ++i)
            values.push_back(columnValue(statement, i));
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

std::vector<SqlRow> DbConnection::query(const QString& sql, const std::vector<SqlValue>& args) {
    return run(sql, args, true);
}

void DbConnection::execute(const QString& sql, const std::vector<SqlValue>& args) {
    run(sql, args, false);
}

qint64 DbConnection::changes() const {
    return sqlite3_changes64(m_db);
}

bool DbConnection::inTransaction() const {
    // SQLite can roll a transaction back by itself after some errors, so its own state is asked
    // instead of a flag kept here.
    return m_db && !sqlite3_get_autocommit(m_db);
}

void DbConnection::beginTransaction() {
    execute(QStringLiteral("BEGIN"));
}

void DbConnection::commitTransaction() {
    execute(QStringLiteral("COMMIT"));
}

void DbConnection::rollbackTransaction() noexcept {
    // The writes are forgotten first, so this also happens when SQLite has already ended the
    // transaction and a ROLLBACK would fail.
    m_writtenTables.clear();
    if (!inTransaction())
        return;
    try {
        execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // The caller reports its own failure; nothing more can be undone here.
    }
}

void DbConnection::markWritten(const QString& table) {
    m_writtenTables.insert(table);
}

QSet<QString> DbConnection::takeCommittedWrites() {
    // Outside a transaction each statement commits by itself, so its tables are due at once. The
    // exchange empties the set, so the same writes are not reported twice.
    if (inTransaction())
        return {};
    return std::exchange(m_writtenTables, {});
}

} // namespace zelno
