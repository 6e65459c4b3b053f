#include "core/db/db.h"

#include <QDir>

namespace zelno {

QString Db::filePathIn(const QString& directory) {
    return QDir(directory).filePath(QStringLiteral("db.sqlite"));
}

Db::Db(QString filePath)
    : m_core(std::make_shared<detail::DbCore>(std::move(filePath))) {}

Db::~Db() = default;

QCoro::Task<std::vector<SqlRow>> Db::customSelect(SqlExpr query) {
    return run([query](DbSession& session) { return session.customSelect(query); });
}

QCoro::Task<void> Db::customStatement(SqlExpr statement, QStringList writtenTables) {
    return run([statement, writtenTables](DbSession& session) { session.customStatement(statement, writtenTables); });
}

Stream<std::vector<SqlRow>> Db::watchCustom(SqlExpr query, const QStringList& readTables) {
    return watchQuery(readTables, [query](DbSession& session) { return session.customSelect(query); });
}

} // namespace zelno
