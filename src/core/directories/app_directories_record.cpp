#include "core/directories/app_directories_record.h"

namespace zelno {

QString textOf(const AppDirectoriesRecord& record) {
    return QStringLiteral("AppDirectoriesRecord(baseDir: ") + record.baseDir + QStringLiteral(", tempDir: ") +
           record.tempDir + QStringLiteral(", workingDir: ") + record.workingDir + u')';
}

} // namespace zelno
