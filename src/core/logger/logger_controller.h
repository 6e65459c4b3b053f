#pragma once

#include "core/logger/log_printer.h"

#include <QString>
#include <memory>
#include <mutex>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace zelno {

class ConsolePrinter;

// Fans every record out to the console and to the named printers ("app" -> the application log file), and drives
// the threshold through start-up: preInit (console, everything), init (console and file, everything), postInit
// (console and file, Info and above).
class LoggerController final : public LogPrinter {
public:
    using NamedPrinters = std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>>;

    LoggerController(std::shared_ptr<ConsolePrinter> console, NamedPrinters printers);

    static void preInit();
    static void init(const QString& path);
    static QCoro::Task<> postInit();
    // The controller stored by init, or none before it.
    static std::shared_ptr<LoggerController> instance();

    void onLog(const LogRecord& record) override;

private:
    std::shared_ptr<ConsolePrinter> m_console;
    NamedPrinters m_printers;
    // Keeps console and file in the same record order when several threads log.
    std::mutex m_mutex;
};

} // namespace zelno
