#include "core/directories/app_directories.h"

#include "core/directories/writable_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

namespace zelno {

namespace {

// The user's alone, also when it existed with wider access: it holds the database, profile configurations and logs.
void createDirectory(const QString& path) {
    if (!QDir().mkpath(path))
        throw UnwritableFolderError(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString applicationSupportOrFail() {
    const QString directory = AppDirectories::applicationSupportDirectory();
    if (directory.isEmpty())
        throw std::runtime_error("the platform reports no application-support directory");
    return directory;
}

} // namespace

QString AppDirectories::applicationSupportDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<AppDirectoriesRecord> AppDirectories::build(Ref&) {
    const QString support = applicationSupportOrFail();
    // The core reads and writes only inside these directories: a temporary folder shared with every local user
    // would let a path from elsewhere reach files of other programs.
    const AppDirectoriesRecord record{
        .baseDir = support,
        .tempDir = QDir(support).filePath(QStringLiteral("temp")),
        .workingDir = support,
    };
    createDirectory(record.baseDir);
    createDirectory(record.workingDir);
    createDirectory(record.tempDir);
    co_return record;
}

QCoro::Task<QString> AppDirectories::getDatabaseDirectory() {
    co_return applicationSupportOrFail();
}

} // namespace zelno

ZELNO_ASYNC_STATE_INSTANCES(, zelno::AppDirectoriesRecord)
ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(, zelno::AppDirectories)
