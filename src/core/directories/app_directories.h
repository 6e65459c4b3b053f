#pragma once

#include "core/directories/app_directories_record.h"
#include "state/providers.h"

namespace zelno {

// Finds the app's directories and creates the missing ones, with their parents. Fails when the platform reports
// no application-support directory or a directory cannot be created.
class AppDirectories : public AsyncNotifier<AppDirectoriesRecord> {
public:
    QCoro::Task<AppDirectoriesRecord> build(Ref& ref) override;

    // The directory of the database file: the application-support directory.
    QCoro::Task<QString> getDatabaseDirectory();

    // The per-user application-support directory the platform reports for this app; empty when there is none.
    static QString applicationSupportDirectory();
};

ZELNO_ASYNC_STATE_INSTANCES(extern, AppDirectoriesRecord)
ZELNO_ASYNC_NOTIFIER_PROVIDER_INSTANCES(extern, AppDirectories)
inline const auto appDirectoriesProvider = AsyncNotifierProvider<AppDirectories>("appDirectoriesProvider");

} // namespace zelno
