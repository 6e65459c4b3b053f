/*
 * Sends numbered log messages to a callback from one background thread, at a rate that can change
 * while it runs. setRate stores the rate and level under the mutex and raises a generation count;
 * the loop copies all three and sends what the elapsed time makes due until the count differs from
 * its copy.
 */
#include "log_emitter.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace zelno::corelib {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTick{10};
constexpr std::array kCycle{qcore::DEBUG, qcore::INFO, qcore::WARNING, qcore::ERROR};
constexpr std::array<const char*, 4> kTexts{
    "outbound/vless[alpha]: outbound connection to 203.0.113.7:443",
    "inbound/mixed[mixed-in]: inbound connection from 127.0.0.1:52144",
    "dns: exchanged example.org A 93.184.216.34 in 41ms",
    "router: match[3] domain_suffix=.example.org => proxy",
};

} // namespace

// The thread is the last member declared, so everything loop reads is built before it starts.
LogEmitter::LogEmitter(Emit emit)
    : emit_(std::move(emit))
    , thread_([this](const std::stop_token& stop) { loop(stop); }) {}

LogEmitter::~LogEmitter() {
    thread_.request_stop();
    changed_.notify_all();
}

void LogEmitter::setRate(std::uint32_t perSecond, std::optional<qcore::LogLevel> level) {
    {
        std::lock_guard lock(mutex_);
        perSecond_ = perSecond;
        level_ = level;
        // Raised even when the values are the same, so each call restarts the timing.
        ++generation_;
    }
    changed_.notify_all();
}

qcore::LogMessage LogEmitter::messageNumber(std::uint64_t number, std::optional<qcore::LogLevel> level) {
    const auto levelOf = level.value_or(kCycle[number % kCycle.size()]);
    // The number doubles as a clock in milliseconds: 3661001 prints as 01:01:01.001.
    const auto seconds = number / 1000;
    char clock[16];
    std::snprintf(clock, sizeof(clock), "%02llu:%02llu:%02llu.%03llu", (seconds / 3600) % 24ULL, (seconds / 60) % 60ULL,
                  seconds % 60ULL, number % 1000ULL);
    qcore::LogMessage message;
    message.set_level(levelOf);
    message.set_type(qcore::CORE);
    message.set_message(std::string("+0000 ") + clock + " " + qcore::LogLevel_Name(levelOf) + " [" +
                        std::to_string(number) + "] " + kTexts[number % kTexts.size()]);
    return message;
}

void LogEmitter::loop(const std::stop_token& stop) {
    std::uint64_t number = 0;
    while (!stop.stop_requested()) {
        std::uint32_t perSecond = 0;
        std::optional<qcore::LogLevel> level;
        std::uint64_t generation = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, stop, [this] { return perSecond_ > 0; });
            perSecond = perSecond_;
            level = level_;
            generation = generation_;
        }
        // Message i of this rate is due at i / perSecond after the rate was set.
        const auto begin = Clock::now();
        std::uint64_t sent = 0;
        while (!stop.stop_requested()) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin);
            // Counted from the start of the rate, so fractions are not lost: at 250 per second, 10
            // ms make 2 due and 20 ms make 5.
            const auto due = static_cast<std::uint64_t>(elapsed.count()) * perSecond / 1'000'000;
            for (; sent < due; ++sent) {
                // Runs without the mutex, so the callback may call setRate. Numbers continue
                // across rate changes, while sent starts again.
                emit_(messageNumber(number++, level));
            }
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, stop, kTick, [&] { return generation_ != generation; })) {
                break;
            }
        }
    }
}

} // namespace zelno::corelib
