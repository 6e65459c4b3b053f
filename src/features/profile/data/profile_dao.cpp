/*
 * Runs the SQL behind the profile list. Each public method copies its arguments into a function
 * that is handed to the database and works there on a DbSession: plain reads go through run,
 * writes through transaction, and the watch methods through watchQuery. Writes and watched queries
 * name the same table, which is how a change reaches the streams. The rule of one active row is
 * kept here by the order of the statements inside a transaction, so new writes that set the flag
 * must clear it first.
 */
#include "features/profile/data/profile_dao.h"

#include "core/db/profile_entries_table.h"
#include "core/db/sql_codec.h"

#include <QRandomGenerator>

namespace zelno {

namespace {

const QString kTable = QStringLiteral("profile_entries");

const QString kSelectById = QStringLiteral("SELECT * FROM profile_entries WHERE id = ?");
const QString kSelectByName = QStringLiteral("SELECT * FROM profile_entries WHERE name = ? LIMIT 1");
const QString kIdExists = QStringLiteral("SELECT 1 FROM profile_entries WHERE id = ?");
const QString kNameTaken = QStringLiteral("SELECT 1 FROM profile_entries WHERE name = ? LIMIT 1");
// instr is NULL for a row without a link, so such rows do not match. An empty search text is found
// in any link.
const QString kSelectByUrl = QStringLiteral("SELECT * FROM profile_entries WHERE instr(url, ?) > 0 LIMIT 1");
const QString kClearActive = QStringLiteral("UPDATE profile_entries SET active = 0 WHERE active <> 0");
const QString kDeleteById = QStringLiteral("DELETE FROM profile_entries WHERE id = ?");
const QString kFirstRemaining = QStringLiteral("SELECT id FROM profile_entries WHERE id <> ? ORDER BY rowid LIMIT 1");
const QString kActivate = QStringLiteral("UPDATE profile_entries SET active = 1 WHERE id = ?");
const QString kSelectActive = QStringLiteral("SELECT * FROM profile_entries WHERE active = 1 LIMIT 1");
const QString kCount = QStringLiteral("SELECT COUNT(id) FROM profile_entries");
const QString kSelectIds = QStringLiteral("SELECT id FROM profile_entries");
// ?1 is "now". Date-times are stored as ISO-8601 text with their offset, so they are compared as Julian days.
// Integer division: a zero total or a missing figure gives NULL, which counts as usable.
const QString kSelectAllOrdered =
    QStringLiteral("SELECT * FROM profile_entries ORDER BY active DESC, "
                   "(((download + upload) / total IS NULL OR (download + upload) / total < 1) AND "
                   "(julianday(expire) <= julianday(?1) IS NULL OR NOT julianday(expire) <= julianday(?1))) DESC, ");

// Completes kSelectAllOrdered, which ends in a comma. Update times are compared as instants, not
// as text: 12:00+03:00 is 09:00 UTC and so sorts before 10:00Z. Names compare byte by byte, so "Z"
// comes before "a".
QString orderTerm(ProfilesSort sort, SortMode mode) {
    const QString key = sort == ProfilesSort::lastUpdate ? QStringLiteral("julianday(last_update)")
                                                         : QStringLiteral("name COLLATE BINARY");
    return key + (mode == SortMode::ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

std::vector<ProfileEntry> rowsOf(DbSession& session, const QString& sql, std::vector<SqlValue> args = {}) {
    const ProfileEntriesTable table;
    std::vector<ProfileEntry> entries;
    for (const SqlRow& row : session.customSelect(SqlExpr::raw(sql, std::move(args))))
        entries.push_back(table.map(row));
    return entries;
}

// Maps all returned rows before it takes the first, so the statements passed here either match on
// the id or carry LIMIT 1.
std::optional<ProfileEntry> firstRow(DbSession& session, const QString& sql, std::vector<SqlValue> args) {
    auto rows = rowsOf(session, sql, std::move(args));
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

bool exists(DbSession& session, const QString& sql, const QString& key) {
    return !session.customSelect(SqlExpr::raw(sql, {key})).empty();
}

// Naming the table tells the database which watched queries to run again. A write that left it out
// would not show up in the streams.
void write(DbSession& session, const QString& sql, std::vector<SqlValue> args = {}) {
    session.customStatement(SqlExpr::raw(sql, std::move(args)), {kTable});
}

// Counts only a plain true. An SQL expression has no value here yet, so it is treated as not
// active, and value() is read only after both checks.
bool setsActive(const ProfileEntriesCompanion& record) {
    return record.active.isPresent() && !record.active.isExpression() && record.active.value();
}

} // namespace

ProfileDao::ProfileDao(std::shared_ptr<Db> db)
    : m_db(std::move(db)) {}

QCoro::Task<void> ProfileDao::insert(ProfileEntriesCompanion record) {
    // The record is captured by value, so the function does not depend on the coroutine's frame.
    auto body = [record](DbSession& session) {
        // Runs before the insert, since afterwards it would clear the new row's flag as well.
        if (setsActive(record))
            write(session, kClearActive);
        // A missing name, or one given as an expression, is handled as an empty text and made
        // unique like the others.
        QString name = record.name.isPresent() && !record.name.isExpression() ? record.name.value() : QString();
        // Digits pile up: if "Home" is taken it may become "Home4", and if that is taken too,
        // "Home47". The name grows in each round, so a finite table cannot keep the loop going.
        while (exists(session, kNameTaken, name))
            name += QString::number(QRandomGenerator::global()->bounded(9));
        session.insert(ProfileEntriesTable(), record.copyWith(name));
    };
    co_await m_db->transaction(std::move(body));
}

QCoro::Task<bool> ProfileDao::edit(QString id, ProfileEntriesCompanion patch) {
    auto body = [id, patch](DbSession& session) {
        // Must come before the flags are cleared; otherwise an edit of a missing row would leave
        // the list without an active profile.
        if (!exists(session, kIdExists, id))
            return false;
        if (setsActive(patch))
            write(session, kClearActive);
        session.update(ProfileEntriesTable(), patch, SqlExpr::raw(QStringLiteral("id = ?"), {id}));
        return true;
    };
    const bool found = co_await m_db->transaction(std::move(body));
    if (!found)
        m_logger.info(QStringLiteral("profile with id : [") + id + QStringLiteral("] deleted"));
    co_return found;
}

QCoro::Task<std::optional<ProfileEntry>> ProfileDao::getById(QString id) {
    auto query = [id](DbSession& session) { return firstRow(session, kSelectById, {id}); };
    co_return co_await m_db->run(std::move(query));
}

QCoro::Task<std::optional<ProfileEntry>> ProfileDao::getByName(QString name) {
    auto query = [name](DbSession& session) { return firstRow(session, kSelectByName, {name}); };
    co_return co_await m_db->run(std::move(query));
}

QCoro::Task<std::optional<ProfileEntry>> ProfileDao::getByUrl(QString url) {
    auto query = [url](DbSession& session) { return firstRow(session, kSelectByUrl, {url}); };
    co_return co_await m_db->run(std::move(query));
}

QCoro::Task<QSet<QString>> ProfileDao::ids() {
    auto query = [](DbSession& session) {
        QSet<QString> ids;
        for (const SqlRow& row : session.customSelect(SqlExpr::raw(kSelectIds))) {
            // text() gives a null pointer for a value that is not text, and such a row is left
            // out.
            if (const QString* id = row.values().front().text())
                ids.insert(*id);
        }
        return ids;
    };
    co_return co_await m_db->run(std::move(query));
}

// The caller says whether the row was active; the flag is not read here. It must be right, because
// activating the successor clears no other flag: a wrong true could leave two active rows, a wrong
// false none.
QCoro::Task<void> ProfileDao::deleteById(QString id, bool wasActive) {
    auto body = [id, wasActive](DbSession& session) {
        write(session, kDeleteById, {id});
        if (!wasActive)
            return;
        const auto next = session.customSelect(SqlExpr::raw(kFirstRemaining, {id}));
        // When the last row was deleted there is no successor, and the table simply has no active
        // profile.
        if (!next.empty())
            write(session, kActivate, {next.front().values().front()});
    };
    co_await m_db->transaction(std::move(body));
}

Stream<std::vector<ProfileEntry>> ProfileDao::watchAll(ProfilesSort sort, SortMode mode) {
    // Usable means that whole-number division of used by total stays below 1: 30 + 20 of 100 gives
    // 0 and ranks first, 60 + 40 gives 1 and ranks lower. An expiry equal to now already counts as
    // expired.
    const QString sql = kSelectAllOrdered + orderTerm(sort, mode);
    const SqlValue now(SqlCodec::encodeDateTime(Scheduler::current().wallNow()));
    return m_db->watchQuery({kTable}, [sql, now](DbSession& session) { return rowsOf(session, sql, {now}); });
}

Stream<std::optional<ProfileEntry>> ProfileDao::watchActiveProfile() {
    // A write to another row runs this query again too; distinct drops the result when it equals
    // the last one.
    return m_db->watchQuery({kTable}, [](DbSession& session) { return firstRow(session, kSelectActive, {}); })
        .distinct();
}

Stream<qint64> ProfileDao::watchProfilesCount() {
    return m_db
        ->watchQuery({kTable},
                     [](DbSession& session) {
                         // COUNT returns one integer row even for an empty table, so front() and
                         // the dereference always have a value.
                         return *session.customSelect(SqlExpr::raw(kCount)).front().values().front().integer();
                     })
        .distinct();
}

QString textOf(const std::shared_ptr<ProfileDao>& dao) {
    return dao ? QStringLiteral("Instance of 'ProfileDao'") : QStringLiteral("null");
}

} // namespace zelno
