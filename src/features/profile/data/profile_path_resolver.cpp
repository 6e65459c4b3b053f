#include "features/profile/data/profile_path_resolver.h"

#include <QDir>
#include <QRandomGenerator>

namespace zelno {

ProfilePathResolver::ProfilePathResolver(QString workingDir)
    : m_workingDir(std::move(workingDir)) {}

QString ProfilePathResolver::directory() const {
    return QDir(m_workingDir).filePath(QStringLiteral("configs"));
}

QString ProfilePathResolver::file(const QString& id) const {
    return QDir(directory()).filePath(id + QStringLiteral(".json"));
}

QString ProfilePathResolver::tempFile(const QString& id) const {
    const QString operation = QString::number(QRandomGenerator::global()->generate(), 16);
    return file(id + u'.' + operation + QStringLiteral(".tmp"));
}

} // namespace zelno
