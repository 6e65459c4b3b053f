#pragma once

#include "core/logger/logger_level.h"
#include "core/logger/type_name.h"

#include <QString>
#include <exception>

namespace zelno {

// What the UI framework reports about an error it caught.
struct FrameworkErrorReport {
    QString exception;
    QString stackTrace;
    // A silent report is not worth logging.
    bool silent = false;
};

// A named logger. Loggers carry no settings of their own: the threshold and the printer are process-wide
// (LogRoot), so two loggers with the same name behave as one.
//
//   const Logger logger = Logger::forType<ProfileRepositoryImpl>();
//   logger.info(QStringLiteral("changing active profile to: [") + id + u']');
class Logger {
public:
    explicit Logger(QString name);

    // A logger named after T as logs spell it (see TypeName), e.g. "PreferencesEntry<bool, bool>".
    template <typename T> static Logger forType() { return Logger(typeName<T>()); }

    // The global error hooks log here.
    static const Logger& app();
    // The start-up sequence logs here.
    static const Logger& bootstrap();

    void debug(const QString& message, const QString& error = {}, const QString& stackTrace = {}) const;
    void info(const QString& message, const QString& error = {}, const QString& stackTrace = {}) const;
    void warning(const QString& message, const QString& error = {}, const QString& stackTrace = {}) const;
    void error(const QString& message, const QString& error = {}, const QString& stackTrace = {}) const;
    void log(LoggerLevel level, const QString& message, const QString& error = {},
             const QString& stackTrace = {}) const;

    const QString& name() const { return m_name; }

    // Hook for errors the UI framework caught: "Qt Error: " and the exception text, at Error on "app".
    static void logFrameworkError(const FrameworkErrorReport& report);
    // Hook for uncaught asynchronous errors: "PlatformDispatcherError: " and the error's text, at Error on "app".
    // The error counts as handled.
    static bool logPlatformDispatcherError(std::exception_ptr error, const QString& stackTrace = {});
    // Routes Qt's critical and fatal messages to logFrameworkError; other messages go where they went before.
    static void installFrameworkErrorHook();

private:
    QString m_name;
};

} // namespace zelno
