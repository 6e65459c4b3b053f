/*
 * Builds records from log calls and sends them to LogRoot, which holds all shared settings. Each
 * level method ends in log(), where the threshold is checked before the record is made. The error
 * hooks also arrive there through the "app" logger. Qt's messages reach them only after
 * installFrameworkErrorHook() has run.
 */
#include "core/logger/logger.h"

#include "core/logger/log_root.h"
#include "state/scheduler.h"
#include "state/text_form.h"

#include <QtGlobal>

namespace zelno {

namespace {

std::chrono::microseconds timeOfDayNow() {
    const Scheduler& scheduler = Scheduler::current();
    // Under any other scheduler its own clock sets the time, so log lines follow that clock. It is
    // read in whole milliseconds, so these lines show three decimals.
    if (dynamic_cast<const RealScheduler*>(&scheduler) == nullptr)
        return std::chrono::milliseconds(scheduler.wallNow().time().msecsSinceStartOfDay());
    // QDateTime stops at milliseconds; the system clock also gives the microseconds a line shows.
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    // Rounding down keeps the remainder between 0 and 999 microseconds: 123456 splits into 123
    // milliseconds, which go through local time, and 456 microseconds, added back below.
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(sinceEpoch);
    const QTime time = QDateTime::fromMSecsSinceEpoch(millis.count()).time();
    return std::chrono::milliseconds(time.msecsSinceStartOfDay()) + (sinceEpoch - millis);
}

// An empty text becomes no value, so printers do not add a blank line for it.
std::optional<QString> optionalText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QtMessageHandler g_previousHandler = nullptr;

void frameworkMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        Logger::logFrameworkError(FrameworkErrorReport{message, {}, false});
        // A critical message ends here. A fatal one is logged and also passed on to the earlier
        // handler.
        if (type != QtFatalMsg)
            return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

Logger::Logger(QString name)
    : m_name(std::move(name)) {}

const Logger& Logger::app() {
    static const Logger logger(QStringLiteral("app"));
    return logger;
}

const Logger& Logger::bootstrap() {
    static const Logger logger(QStringLiteral("bootstrap"));
    return logger;
}

void Logger::debug(const QString& message, const QString& error, const QString& stackTrace) const {
    log(LoggerLevel::Debug, message, error, stackTrace);
}

void Logger::info(const QString& message, const QString& error, const QString& stackTrace) const {
    log(LoggerLevel::Info, message, error, stackTrace);
}

void Logger::warning(const QString& message, const QString& error, const QString& stackTrace) const {
    log(LoggerLevel::Warning, message, error, stackTrace);
}

void Logger::error(const QString& message, const QString& error, const QString& stackTrace) const {
    log(LoggerLevel::Error, message, error, stackTrace);
}

void Logger::log(LoggerLevel level, const QString& message, const QString& error, const QString& stackTrace) const {
    // Checked first, so a filtered call reads no clock and builds no record.
    if (!LogRoot::passes(level))
        return;
    LogRoot::dispatch(LogRecord{level, message, m_name, timeOfDayNow(), optionalText(error), optionalText(stackTrace)});
}

void Logger::logFrameworkError(const FrameworkErrorReport& report) {
    if (report.silent)
        return;
    // The text is given twice, as message and as error: the console shows only the message, while
    // the file adds the error on its own line.
    app().error(QStringLiteral("Qt Error: ") + report.exception, report.exception, report.stackTrace);
}

bool Logger::logPlatformDispatcherError(std::exception_ptr error, const QString& stackTrace) {
    const QString text = describeError(error);
    app().error(QStringLiteral("PlatformDispatcherError: ") + text, text, stackTrace);
    return true;
}

void Logger::installFrameworkErrorHook() {
    QtMessageHandler previous = qInstallMessageHandler(frameworkMessageHandler);
    // On a second call Qt returns this same handler. Storing it would make the handler call itself
    // without end and lose the real earlier one.
    if (previous != frameworkMessageHandler)
        g_previousHandler = previous;
}

} // namespace zelno
