#pragma once

#include "core/logger/log_printer.h"

#include <memory>

namespace zelno {

// Writes one line per record to standard output, and the stack trace after it when there is one. Stateless.
class ConsolePrinter final : public LogPrinter {
public:
    static std::shared_ptr<ConsolePrinter> shared();

    // "15:44:00.000 [INFO]     [bootstrap] message"
    static QString formatLine(const LogRecord& record);

    void onLog(const LogRecord& record) override;
};

} // namespace zelno
