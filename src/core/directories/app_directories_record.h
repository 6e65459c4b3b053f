#pragma once

#include <QString>

namespace zelno {

// Where the app keeps its files: the database, the route rules and the preference file in `baseDir`, the logs and
// generated configurations in `workingDir` (both the per-user application-support directory), scratch files in
// `tempDir` (the system's temporary directory). Absolute paths.
struct AppDirectoriesRecord {
    QString baseDir;
    QString tempDir;
    QString workingDir;

    bool operator==(const AppDirectoriesRecord&) const = default;
};

QString textOf(const AppDirectoriesRecord& record);

} // namespace zelno
