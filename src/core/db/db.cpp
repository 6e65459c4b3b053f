#include "core/db/db.h"

#include <QDir>

namespace zelno {

QString Db::filePathIn(const QString& directory) {
    return QDir(directory).filePath(QStringLiteral("db.sqlite"));
}

Db::Db(QString filePath)
    : m_core(std::make_shared<detail::DbCore>(std::move(filePath))) {}

Db::~Db() = default;

} // namespace zelno
