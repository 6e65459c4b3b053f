#include "core/directories/writable_folder.h"

#include <QDir>
#include <QTemporaryFile>

namespace zelno {

UnwritableFolderError::UnwritableFolderError(QString path)
    : std::runtime_error("cannot write in the folder " + QDir::toNativeSeparators(path).toStdString())
    , m_path(QDir::toNativeSeparators(path)) {}

void requireWritableFolder(const QString& path) {
    if (!QDir().mkpath(path))
        throw UnwritableFolderError(path);
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (!probe.open())
        throw UnwritableFolderError(path);
}

} // namespace zelno
