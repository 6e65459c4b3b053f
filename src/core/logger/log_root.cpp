/*
 * Keeps the process-wide printer and threshold in one state object made on first use, so logging
 * works before install(), to the console and at every level. Callers ask passes() first, as
 * dispatch() does not check the threshold.
 */
#include "core/logger/log_root.h"

#include "core/logger/console_printer.h"

#include <atomic>
#include <mutex>

namespace zelno {

namespace {

struct RootState {
    std::mutex mutex;
    std::shared_ptr<LogPrinter> printer = ConsolePrinter::shared();
    // Atomic so that passes() needs no lock.
    std::atomic<LoggerLevel> threshold = LoggerLevel::All;
};

RootState& state() {
    static RootState instance;
    return instance;
}

} // namespace

void LogRoot::install(std::shared_ptr<LogPrinter> printer, LoggerLevel threshold) {
    auto& root = state();
    std::lock_guard lock(root.mutex);
    root.printer = std::move(printer);
    root.threshold = threshold;
}

LoggerLevel LogRoot::threshold() {
    return state().threshold.load();
}

bool LogRoot::passes(LoggerLevel level) {
    return priority(level) >= priority(threshold());
}

void LogRoot::dispatch(const LogRecord& record) {
    std::shared_ptr<LogPrinter> printer;
    {
        auto& root = state();
        std::lock_guard lock(root.mutex);
        // The copy keeps the printer alive if install() replaces it meanwhile, and calling it
        // outside the lock lets a printer use LogRoot without deadlock.
        printer = root.printer;
    }
    if (printer)
        printer->onLog(record);
}

} // namespace zelno
