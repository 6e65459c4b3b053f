/*
 * Names the database file, refuses one whose stored schema is too new, and creates the shared core
 * that runs the work.
 */
#include "core/db/db.h"

#include "core/db/db_connection.h"
#include "core/db/db_schema.h"

#include <QDir>

namespace zelno {

QString Db::filePathIn(const QString& directory) {
    return QDir(directory).filePath(QStringLiteral("db.sqlite"));
}

void Db::requireKnownSchema(const QString& filePath) {
    const std::optional<int> stored = DbConnection::storedVersion(filePath);
    // An equal or lower version passes and is left to the migrator.
    if (stored && *stored > DbSchema::version)
        throw NewerSchemaError(QDir::toNativeSeparators(filePath), *stored, DbSchema::version);
}

Db::Db(QString filePath)
    : m_core(std::make_shared<detail::DbCore>(std::move(filePath))) {}

Db::~Db() = default;

} // namespace zelno
