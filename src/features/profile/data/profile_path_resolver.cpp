/*
 * Maps profile ids to file paths below the working directory and, in the other direction, sorts
 * file names found there into leftovers and configurations.
 */
#include "features/profile/data/profile_path_resolver.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QRandomGenerator>
#include <QUuid>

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
    // file() appends ".json" itself, so id "X" and random value 0x1a2b give "X.1a2b.tmp.json", the
    // ".tmp.json" that isLeftover looks for.
    return file(id + u'.' + operation + QStringLiteral(".tmp"));
}

bool ProfilePathResolver::isLeftover(const QString& fileName) {
    // The core writes a configuration as "<file>.partial-<process id>" before renaming it.
    return fileName.contains(QStringLiteral(".tmp.json")) || fileName.contains(QStringLiteral(".json.partial-")) ||
           AtomicFile::isLeftover(fileName);
}

std::optional<QString> ProfilePathResolver::configurationId(const QString& fileName) {
    const QString suffix = QStringLiteral(".json");
    if (!fileName.endsWith(suffix))
        return std::nullopt;
    const QString id = fileName.chopped(suffix.size());
    // Parsing alone also accepts braces and upper-case digits; comparing with the lower-case form
    // without braces lets only the exact spelling of a generated id through, so "notes.json"
    // yields none.
    if (QUuid::fromString(id).isNull() || QUuid::fromString(id).toString(QUuid::WithoutBraces) != id)
        return std::nullopt;
    return id;
}

} // namespace zelno
