#pragma once

#include "state/providers.h"

#include <QString>

namespace zelno {

// Where the two log files live: the working directory.
struct LogPathResolver {
    QString directory;

    bool operator==(const LogPathResolver&) const = default;

    // "<directory>/app.log", the application's own log.
    QString appFile() const;
    // "<directory>/box.log", the core's log.
    QString coreFile() const;
};

QString textOf(const LogPathResolver& resolver);

// The resolver over the working directory of the loaded directories record.
LogPathResolver resolveLogPaths(Ref& ref);

// Needs the directories loaded.
inline const auto logPathResolverProvider = Provider<LogPathResolver>("logPathResolverProvider", resolveLogPaths);

} // namespace zelno
