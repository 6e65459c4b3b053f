/*
 * Moves LogRoot through the start-up stages and passes records to several printers. init() stores
 * the controller, and postInit() installs that same object again with a higher threshold, so the
 * log file stays open between the two.
 */
#include "core/logger/logger_controller.h"

#include "core/logger/console_printer.h"
#include "core/logger/file_log_printer.h"
#include "core/logger/log_root.h"

namespace zelno {

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<LoggerController> g_instance;

} // namespace

LoggerController::LoggerController(std::shared_ptr<ConsolePrinter> console, NamedPrinters printers)
    : m_console(std::move(console))
    , m_printers(std::move(printers)) {}

void LoggerController::preInit() {
    LogRoot::install(ConsolePrinter::shared(), LoggerLevel::All);
}

void LoggerController::init(const QString& path) {
    auto controller = std::make_shared<LoggerController>(
        ConsolePrinter::shared(), NamedPrinters{{QStringLiteral("app"), std::make_shared<FileLogPrinter>(path)}});
    {
        // Guards only the stored pointer and is released before LogRoot takes its own lock, so the
        // two are not nested.
        std::lock_guard lock(g_instanceMutex);
        g_instance = controller;
    }
    LogRoot::install(std::move(controller), LoggerLevel::All);
}

QCoro::Task<> LoggerController::postInit() {
    auto controller = instance();
    // Without an earlier init() the console alone goes on, also at Info.
    if (controller)
        LogRoot::install(std::move(controller), LoggerLevel::Info);
    else
        LogRoot::install(ConsolePrinter::shared(), LoggerLevel::Info);
    co_return;
}

std::shared_ptr<LoggerController> LoggerController::instance() {
    std::lock_guard lock(g_instanceMutex);
    return g_instance;
}

void LoggerController::onLog(const LogRecord& record) {
    // Held while the printers run, and not recursive: a printer must not log from its own onLog(),
    // as the record would come back here and block.
    std::lock_guard lock(m_mutex);
    m_console->onLog(record);
    for (const auto& [name, printer] : m_printers)
        printer->onLog(record);
}

} // namespace zelno
