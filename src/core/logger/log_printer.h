#pragma once

#include "core/logger/log_record.h"

namespace zelno {

// Where records end up. Printers may be called from any thread.
class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual void onLog(const LogRecord& record) = 0;
};

} // namespace zelno
