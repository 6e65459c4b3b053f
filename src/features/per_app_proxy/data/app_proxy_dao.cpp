/*
 * Turns per-app choices into rows of one table, keyed by mode and package name, whose flags hold
 * the user, force and automatic bits (1, 2 and 4). A change builds a lambda with its own copies of
 * the arguments and hands it to m_db, which calls it with a session; several statements go through
 * transaction, a single one through run. Inside the lambda, write and rowsOf do the SQL. Deletions
 * and bit masks depend on their order, since a row whose last bit is masked away has to go as
 * well.
 */
#include "features/per_app_proxy/data/app_proxy_dao.h"

#include "core/db/app_proxy_entries_table.h"

#include <nlohmann/json.hpp>

namespace zelno {

namespace {

// Named both by the writes and by the watched query, so the two must stay the same text for a
// change to reach the watcher.
const QString kTable = QStringLiteral("app_proxy_entries");

// The values are bound by position, so an argument list must follow the order of the question
// marks. That order differs between statements: here the mode comes first, while the updates below
// take the flags or mask first.
const QString kSelectRow = QStringLiteral("SELECT * FROM app_proxy_entries WHERE mode = ? AND pkg_name = ?");
const QString kSelectMode = QStringLiteral("SELECT * FROM app_proxy_entries WHERE mode = ?");
const QString kInsertRow = QStringLiteral("INSERT INTO app_proxy_entries (mode, pkg_name, flags) VALUES (?, ?, ?)");
// Adds the new bits to a row that exists already.
const QString kUpsertRow = QStringLiteral("INSERT INTO app_proxy_entries (mode, pkg_name, flags) VALUES (?, ?, ?) "
                                          "ON CONFLICT (mode, pkg_name) DO UPDATE SET flags = flags | excluded.flags");
const QString kSetFlags = QStringLiteral("UPDATE app_proxy_entries SET flags = ? WHERE mode = ? AND pkg_name = ?");
const QString kDeleteRow = QStringLiteral("DELETE FROM app_proxy_entries WHERE mode = ? AND pkg_name = ?");
// Compares the whole value and not one bit: with the automatic bit, a row of 4 goes while 5 and 6
// stay.
const QString kDeleteFlagsOfMode = QStringLiteral("DELETE FROM app_proxy_entries WHERE mode = ? AND flags = ?");
const QString kDeleteFlags = QStringLiteral("DELETE FROM app_proxy_entries WHERE flags = ?");
const QString kMaskMode = QStringLiteral("UPDATE app_proxy_entries SET flags = flags & ? WHERE mode = ?");
const QString kMaskAll = QStringLiteral("UPDATE app_proxy_entries SET flags = flags & ?");
const QString kDeleteMode = QStringLiteral("DELETE FROM app_proxy_entries WHERE mode = ?");
// SQLite binds & tighter than =, unlike C++, so this reads (flags & ?2) = ?2. The numbered
// parameters let the bit be bound once and used twice.
const QString kSelectByFlag =
    QStringLiteral("SELECT pkg_name FROM app_proxy_entries WHERE mode = ?1 AND flags & ?2 = ?2 ORDER BY rowid");
// The names come as one bound JSON array, however many there are.
const QString kSelectAmong =
    QStringLiteral("SELECT * FROM app_proxy_entries WHERE mode = ? AND pkg_name IN (SELECT value FROM json_each(?))");

constexpr qint64 kUser = bitOf(PkgFlag::userSelection);
constexpr qint64 kForce = bitOf(PkgFlag::forceDeselection);
constexpr qint64 kAuto = bitOf(PkgFlag::autoSelection);

// Passes the table's name along with the statement, so new writes to this table should go through
// here too.
void write(DbSession& session, const QString& sql, std::vector<SqlValue> args) {
    session.customStatement(SqlExpr::raw(sql, std::move(args)), {kTable});
}

std::vector<AppProxyEntry> rowsOf(DbSession& session, const QString& sql, std::vector<SqlValue> args) {
    const AppProxyEntriesTable table;
    std::vector<AppProxyEntry> entries;
    for (const SqlRow& row : session.customSelect(SqlExpr::raw(sql, std::move(args))))
        entries.push_back(table.map(row));
    return entries;
}

// The order of a set is not fixed, which does no harm because the array only feeds an IN test.
QString jsonArray(const QSet<QString>& names) {
    nlohmann::json array = nlohmann::json::array();
    for (const QString& name : names)
        array.push_back(name.toStdString());
    return QString::fromStdString(array.dump());
}

} // namespace

AppProxyDao::AppProxyDao(std::shared_ptr<Db> db)
    : m_db(std::move(db)) {}

// Reads the row and writes its successor in one transaction, so no other change can slip in
// between the flags read and the flags written.
QCoro::Task<void> AppProxyDao::updatePkg(AppProxyMode mode, QString pkgName) {
    auto body = [modeName = nameOf(mode), pkgName](DbSession& session) {
        const auto rows = rowsOf(session, kSelectRow, {modeName, pkgName});
        if (rows.empty()) {
            write(session, kInsertRow, {modeName, pkgName, kUser});
            return;
        }
        const qint64 flags = rows.front().flags;
        // Without the automatic bit there is nothing to fall back to, so the row goes whether it
        // held the user bit or only the force bit.
        if (!(flags & kAuto)) {
            write(session, kDeleteRow, {modeName, pkgName});
            return;
        }
        qint64 next = 0;
        // Force is tested before user, since it marks the last step of the cycle: 6 loses both of
        // the user's bits and is 4 again.
        if (flags & kForce)
            next = flags & ~(kUser | kForce);
        else if (flags & kUser)
            next = addFlag(PkgFlag::forceDeselection, flags);
        else
            next = addFlag(PkgFlag::userSelection, flags);
        write(session, kSetFlags, {next, modeName, pkgName});
    };
    co_await m_db->transaction(std::move(body));
}

QCoro::Task<void> AppProxyDao::clearAutoSelected(AppProxyMode mode) {
    auto body = [modeName = nameOf(mode)](DbSession& session) {
        // Must come before the mask: afterwards a purely automatic row would hold 0 and no longer
        // match 4. The rows that remain have another bit, so the mask cannot leave a 0: 5 becomes
        // 1 and 6 becomes 2.
        write(session, kDeleteFlagsOfMode, {modeName, kAuto});
        write(session, kMaskMode, {~kAuto, modeName});
    };
    co_await m_db->transaction(std::move(body));
}

QCoro::Task<void> AppProxyDao::revertForceDeselection(AppProxyMode mode) {
    auto body = [modeName = nameOf(mode)](DbSession& session) {
        // Here the mask comes first, because it is what produces the empty rows: 2 becomes 0 and
        // is deleted next, while 6 becomes 4 and stays.
        write(session, kMaskMode, {~kForce, modeName});
        write(session, kDeleteFlagsOfMode, {modeName, qint64(0)});
    };
    co_await m_db->transaction(std::move(body));
}

QCoro::Task<void> AppProxyDao::applyAutoSelection(QSet<QString> pkgNames, AppProxyMode mode) {
    auto body = [modeName = nameOf(mode), pkgNames](DbSession& session) {
        // Purely automatic rows go first, the rest lose the bit, and the upsert then adds it for
        // the new names. A row of 6 goes to 2 and, if its name is in the new set, back to 6, so
        // the user's deselection outlives a new automatic choice.
        write(session, kDeleteFlagsOfMode, {modeName, kAuto});
        for (const AppProxyEntry& entry : rowsOf(session, kSelectMode, {modeName}))
            write(session, kSetFlags, {entry.flags & ~kAuto, modeName, entry.pkgName});
        for (const QString& name : pkgNames)
            write(session, kUpsertRow, {modeName, name, kAuto});
    };
    co_await m_db->transaction(std::move(body));
}

Stream<std::vector<AppProxyEntry>> AppProxyDao::watchFilterForDisplay(AppProxyMode mode, QSet<QString> pkgNames) {
    if (pkgNames.isEmpty())
        return Stream<std::vector<AppProxyEntry>>::value({});
    // The names are turned into JSON once, and each run of the query binds that same text.
    return m_db->watchQuery({kTable}, [modeName = nameOf(mode), names = jsonArray(pkgNames)](DbSession& session) {
        return rowsOf(session, kSelectAmong, {modeName, names});
    });
}

QCoro::Task<QStringList> AppProxyDao::getPkgsByFlag(PkgFlag flag, AppProxyMode mode) {
    auto query = [modeName = nameOf(mode), bit = bitOf(flag)](DbSession& session) {
        QStringList names;
        // pkg_name is the only column selected, so the front value is the name.
        for (const SqlRow& row : session.customSelect(SqlExpr::raw(kSelectByFlag, {modeName, bit})))
            names << *row.values().front().text();
        return names;
    };
    co_return co_await m_db->run(std::move(query));
}

QCoro::Task<void> AppProxyDao::importPkgs(PerAppProxyBackup backup) {
    auto body = [backup](DbSession& session) {
        write(session, kDeleteFlags, {qint64(0)});
        // Covers both modes at once, leaving at most the automatic bit; rows that come to 0 are
        // deleted before the backup is written.
        write(session, kMaskAll, {~(kUser | kForce)});
        write(session, kDeleteFlags, {qint64(0)});
        const auto insertAll = [&session](AppProxyMode mode, const QStringList& names, qint64 flags) {
            for (const QString& name : names)
                write(session, kUpsertRow, {nameOf(mode), name, flags});
        };
        // The upsert joins bits instead of replacing them: a selected name that kept 4 becomes 5,
        // a deselected one 6. The earlier mask is therefore what removes the user's old bits.
        insertAll(AppProxyMode::include, backup.include.selected, kUser);
        insertAll(AppProxyMode::include, backup.include.deselected, kForce);
        insertAll(AppProxyMode::exclude, backup.exclude.selected, kUser);
        insertAll(AppProxyMode::exclude, backup.exclude.deselected, kForce);
    };
    co_await m_db->transaction(std::move(body));
}

QCoro::Task<void> AppProxyDao::clearAll(AppProxyMode mode) {
    // A single statement takes effect whole by itself, so it needs no explicit transaction.
    auto body = [modeName = nameOf(mode)](DbSession& session) { write(session, kDeleteMode, {modeName}); };
    co_await m_db->run(std::move(body));
}

QString textOf(const std::shared_ptr<AppProxyDao>&) {
    return QStringLiteral("Instance of 'AppProxyDao'");
}

} // namespace zelno
