#pragma once

#include "singbox/model/option_enum.h"

namespace zelno {

// The application's log level (the setting and the log viewer's filter), stored and sent by name.
enum class LogLevel { trace, debug, info, warn, error, fatal, panic };

template <> struct OptionEnumTraits<LogLevel> {
    static constexpr std::string_view typeName = "LogLevel";
    static constexpr bool storedByKey = false;
    static constexpr bool sent = true;
    static constexpr bool labelled = false;
    static constexpr std::array<OptionEnumEntry<LogLevel>, 7> entries{{
        {LogLevel::trace, "trace", "trace", "trace", {}},
        {LogLevel::debug, "debug", "debug", "debug", {}},
        {LogLevel::info, "info", "info", "info", {}},
        {LogLevel::warn, "warn", "warn", "warn", {}},
        {LogLevel::error, "error", "error", "error", {}},
        {LogLevel::fatal, "fatal", "fatal", "fatal", {}},
        {LogLevel::panic, "panic", "panic", "panic", {}},
    }};
    static_assert(entriesInDeclarationOrder(entries));
};

// The levels offered by level pickers: the log viewer's filter and the log-level setting.
inline constexpr std::array<LogLevel, 4> logLevelChoices{LogLevel::trace, LogLevel::debug, LogLevel::info,
                                                         LogLevel::warn};

inline QString textOf(LogLevel value) {
    return enumText(value);
}

} // namespace zelno
