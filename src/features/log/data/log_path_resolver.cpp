/*
 * Joins the fixed log file names to the working directory, which resolveLogPaths takes from the
 * directories record; requireValue is why that record must be loaded before the resolver is first
 * read.
 */
#include "features/log/data/log_path_resolver.h"

#include "core/directories/app_directories.h"

#include <QDir>

namespace zelno {

QString LogPathResolver::appFile() const {
    return QDir(directory).filePath(QStringLiteral("app.log"));
}

QString LogPathResolver::coreFile() const {
    return QDir(directory).filePath(QStringLiteral("box.log"));
}

QString textOf(const LogPathResolver& resolver) {
    return QStringLiteral("LogPathResolver(directory: ") + resolver.directory + u')';
}

LogPathResolver resolveLogPaths(Ref& ref) {
    return LogPathResolver{ref.read(appDirectoriesProvider).requireValue().workingDir};
}

} // namespace zelno
