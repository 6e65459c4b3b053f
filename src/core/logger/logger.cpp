#include "core/logger/logger.h"

#include "core/logger/log_root.h"
#include "state/scheduler.h"

#include <QtGlobal>

namespace zelno {

namespace {

std::chrono::microseconds timeOfDayNow() {
    const QTime time = Scheduler::current().wallNow().time();
    return std::chrono::milliseconds(time.msecsSinceStartOfDay());
}

std::optional<QString> optionalText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString exceptionText(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (const QString& text) {
        return text;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QtMessageHandler g_previousHandler = nullptr;

void frameworkMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        Logger::logFrameworkError(FrameworkErrorReport{message, {}, false});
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
    if (!LogRoot::passes(level))
        return;
    LogRoot::dispatch(LogRecord{level, message, m_name, timeOfDayNow(), optionalText(error), optionalText(stackTrace)});
}

void Logger::logFrameworkError(const FrameworkErrorReport& report) {
    if (report.silent)
        return;
    app().error(QStringLiteral("Qt Error: ") + report.exception, report.exception, report.stackTrace);
}

bool Logger::logPlatformDispatcherError(std::exception_ptr error, const QString& stackTrace) {
    const QString text = exceptionText(error);
    app().error(QStringLiteral("PlatformDispatcherError: ") + text, text, stackTrace);
    return true;
}

void Logger::installFrameworkErrorHook() {
    QtMessageHandler previous = qInstallMessageHandler(frameworkMessageHandler);
    if (previous != frameworkMessageHandler)
        g_previousHandler = previous;
}

} // namespace zelno
