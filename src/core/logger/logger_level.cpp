/*
 * Gives each level the name that the printers shorten or change to upper case.
 */
#include "core/logger/logger_level.h"

namespace zelno {

QString loggerLevelName(LoggerLevel level) {
    switch (level) {
    case LoggerLevel::All:
        return QStringLiteral("All");
    case LoggerLevel::Debug:
        return QStringLiteral("Debug");
    case LoggerLevel::Info:
        return QStringLiteral("Info");
    case LoggerLevel::Warning:
        return QStringLiteral("Warning");
    case LoggerLevel::Error:
        return QStringLiteral("Error");
    case LoggerLevel::Off:
        return QStringLiteral("Off");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new level has no name.
    return {};
}

} // namespace zelno
