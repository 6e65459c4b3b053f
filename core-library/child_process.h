#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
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
// long as the child. No callback runs once the destructor has returned, nor after the callback that destroyed it.
class ChildProcess final {
public:
    using Line = std::function<void(std::string_view line)>;
    using Ended = std::function<void(int exitCode)>;
    using Output = std::function<void(std::string_view bytes)>;
    // What goes to its standard input: shared, so that children fed the same large text do not each hold a copy.
    struct Input {
        Input() = default;
        Input(std::string text)
            : text(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
        Input(std::shared_ptr<const std::string> text)
            : text(std::move(text)) {}

        std::shared_ptr<const std::string> text;
    };

    // Fails when the program cannot be run at all.
    static std::expected<std::unique_ptr<ChildProcess>, std::string>
    start(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDirectory,
          Input input, Line line, Ended ended, Output output = {});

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

    pid_t pid() const;
    // Its exit code once it has ended and been reaped.
    std::optional<int> exitCode() const;
    // Asks it to end (SIGTERM), kills it after `grace`, and returns once it is reaped; `ended` is not called. Called
    // from one of its callbacks, it returns at once and the child is reaped once that callback has returned.
    void terminate(std::chrono::milliseconds grace);

private:
    // What the thread and the owner share: the thread keeps it for as long as it runs, so a callback that destroys its
    // owner returns into state that is still there.
    struct State;

    explicit ChildProcess(std::shared_ptr<State> state);
    static void supervise(State& state, std::shared_ptr<const std::string> input, int in, int out, int err);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace zelno::corelib
