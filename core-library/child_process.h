#pragma once

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace zelno::corelib {

// A child process that dies with this process. Its standard input takes one text and is then closed; each line of its
// standard output and error goes to `line` (with `output` set, its standard output goes there instead, unsplit); its
// end goes to `ended` once, with its exit code (128 + the signal when a signal ended it). One thread of its own forks
// it, feeds it, reads it and reaps it: the death signal follows the thread that forked, so that thread lives exactly as
// long as the child.
class ChildProcess final {
public:
    using Line = std::function<void(std::string_view line)>;
    using Ended = std::function<void(int exitCode)>;
    using Output = std::function<void(std::string_view bytes)>;

    // Fails when the program cannot be run at all.
    static std::expected<std::unique_ptr<ChildProcess>, std::string>
    start(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDirectory,
          std::string input, Line line, Ended ended, Output output = {});

    // Runs a program to its end and returns its standard output whole; or why not: it could not run, it exited with
    // another code than 0 (its last line of error output is the reason), or it outlived `limit` and was killed.
    static std::expected<std::string, std::string> capture(const std::string& program,
                                                           const std::vector<std::string>& arguments,
                                                           const std::string& workingDirectory, std::string input,
                                                           std::chrono::milliseconds limit);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Terminates it unless it has ended.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // Its exit code once it has ended and been reaped.
    std::optional<int> exitCode() const;
    // Asks it to end (SIGTERM), kills it after `grace`, and returns once it is reaped; `ended` is not called.
    void terminate(std::chrono::milliseconds grace);

private:
    ChildProcess(Line line, Ended ended, Output output);
    void supervise(std::string input, int in, int out, int err);

    Line line_;
    Ended ended_;
    Output output_;
    pid_t pid_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable reaped_;
    std::optional<int> exitCode_;
    bool terminating_ = false;
    std::thread thread_;
};

} // namespace zelno::corelib
