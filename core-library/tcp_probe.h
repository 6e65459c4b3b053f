#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zelno::corelib {

// Time a TCP connect to host:port takes; nothing when no address of the host accepts within the timeout.
std::optional<std::chrono::microseconds> measureTcpConnect(const std::string& host, std::uint32_t port,
                                                           std::chrono::milliseconds timeout);

} // namespace zelno::corelib
