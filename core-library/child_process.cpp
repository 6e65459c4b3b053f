#include "child_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelno::corelib {
namespace {

// Longer lines are cut: a line only ever becomes a log message.
constexpr std::size_t kMaxLine = 16 * 1024;

struct Pipe {
    int read = -1;
    int write = -1;
};

std::optional<Pipe> makePipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    return Pipe{ends[0], ends[1]};
}

void closeFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Splits a stream into lines.
class LineBuffer {
public:
    explicit LineBuffer(const ChildProcess::Line& line)
        : line_(line) {}

    void add(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\n') {
                flush();
            } else if (c != '\r' && pending_.size() < kMaxLine) {
                pending_.push_back(c);
            }
        }
    }

    void flush() {
        if (!pending_.empty()) {
            line_(pending_);
            pending_.clear();
        }
    }

private:
    const ChildProcess::Line& line_;
    std::string pending_;
};

// Why a program could not be run; the system's text for a missing execute right would read as a refused permission
// of the user's, which it is not.
std::string execFailure(int error) {
    return error == EACCES ? "it is not executable" : std::strerror(error);
}

int exitCodeOf(int status) {
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace

struct ChildProcess::State {
    Line line;
    Ended ended;
    Output output;
    pid_t pid = -1;
    std::mutex mutex;
    std::condition_variable reaped;
    std::optional<int> exitCode;
    bool terminating = false;
    // Touched on the thread only. When the child is killed unless it has ended: a terminate() from a callback cannot
    // wait for the end itself.
    std::optional<std::chrono::steady_clock::time_point> killAt;
    // The owner went from a callback: nothing is called any more, the child is only ended and reaped.
    bool abandoned = false;
};

ChildProcess::ChildProcess(std::shared_ptr<State> state)
    : state_(std::move(state)) {}

std::expected<std::unique_ptr<ChildProcess>, std::string>
ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workingDirectory, Input input, Line line, Ended ended, Output output) {
    auto state = std::make_shared<State>();
    state->line = std::move(line);
    state->ended = std::move(ended);
    state->output = std::move(output);
    std::unique_ptr<ChildProcess> child(new ChildProcess(state));
    std::promise<std::expected<pid_t, std::string>> spawned;
    auto outcome = spawned.get_future();
    child->thread_ = std::thread([state = std::move(state), program = std::string(program),
                                  arguments = std::vector<std::string>(arguments), workingDirectory,
                                  input = std::move(input), &spawned]() mutable {
        std::vector<char*> argv;
        argv.push_back(program.data());
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        auto in = makePipe();
        auto out = makePipe();
        auto err = makePipe();
        // Carries errno of a failed exec; closed by a successful one.
        auto exec = makePipe();
        if (!in || !out || !err || !exec) {
            spawned.set_value(std::unexpected(std::string("cannot make pipes: ") + std::strerror(errno)));
            return;
        }
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here on.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) {
                _exit(127);
            }
            // A group of its own, so that whatever it starts ends with it; and files and sockets it makes are the
            // user's alone, whatever the umask of the app.
            setpgid(0, 0);
            umask(077);
            dup2(in->read, STDIN_FILENO);
            dup2(out->write, STDOUT_FILENO);
            dup2(err->write, STDERR_FILENO);
            const int report = fcntl(exec->write, F_DUPFD_CLOEXEC, 3);
            int error = 0;
            if (report < 0 || (report > 3 && syscall(SYS_close_range, 3, report - 1, 0) != 0) ||
                syscall(SYS_close_range, report + 1, ~0U, 0) != 0 || chdir(workingDirectory.c_str()) != 0) {
                error = errno;
            } else {
                execv(program.c_str(), argv.data());
                error = errno;
            }
            (void)!write(report, &error, sizeof(error));
            _exit(127);
        }
        if (pid > 0) {
            // Also here, so the group exists before any signal is sent to it.
            setpgid(pid, pid);
        }
        closeFd(in->read);
        closeFd(out->write);
        closeFd(err->write);
        closeFd(exec->write);
        if (pid < 0) {
            const std::string reason = std::strerror(errno);
            closeFd(in->write);
            closeFd(out->read);
            closeFd(err->read);
            closeFd(exec->read);
            spawned.set_value(std::unexpected("cannot start " + program + ": " + reason));
            return;
        }
        int error = 0;
        const auto got = read(exec->read, &error, sizeof(error));
        closeFd(exec->read);
        if (got == sizeof(error)) {
            waitpid(pid, nullptr, 0);
            closeFd(in->write);
            closeFd(out->read);
            closeFd(err->read);
            spawned.set_value(std::unexpected("cannot start " + program + ": " + execFailure(error)));
            return;
        }
        state->pid = pid;
        spawned.set_value(pid);
        // The promise is gone from here on: start() has returned.
        supervise(*state, std::move(input.text), in->write, out->read, err->read);
    });
    auto result = outcome.get();
    if (!result) {
        child->thread_.join();
        return std::unexpected(result.error());
    }
    return child;
}

void ChildProcess::supervise(State& state, std::shared_ptr<const std::string> input, int in, int out, int err) {
    // A child that ends before reading its input must fail the write with EPIPE, not end the whole app with SIGPIPE.
    // Blocked only on this thread and after the fork, so the child keeps the default action.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    fcntl(in, F_SETFL, fcntl(in, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    if (!input || input->empty()) {
        closeFd(in);
    }
    const pid_t pid = state.pid;
    const Line line = [&state](std::string_view text) {
        if (!state.abandoned) {
            state.line(text);
        }
    };
    LineBuffer outLines(line);
    LineBuffer errLines(line);
    std::array<char, 4096> chunk{};
    // Readable once the child has ended: a process it started that keeps the pipes open must not hold this thread.
    int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool childEnded = false;
    while (out >= 0 || err >= 0) {
        std::array<pollfd, 4> watched{{{in, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}, {ended, POLLIN, 0}}};
        int timeout = childEnded ? 0 : -1;
        if (state.killAt && !childEnded) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*state.killAt - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        const int ready = poll(watched.data(), watched.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (ready == 0 && state.killAt && !childEnded) {
            kill(-pid, SIGKILL);
            state.killAt.reset();
            continue;
        }
        if (ended >= 0 && watched[3].revents != 0) {
            // Not yet reaped, so the group still bears its number: what it left running ends, and what is left in
            // the pipes is read without waiting for a writer that escaped the group.
            kill(-pid, SIGKILL);
            closeFd(ended);
            closeFd(in);
            fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
            fcntl(err, F_SETFL, fcntl(err, F_GETFL) | O_NONBLOCK);
            childEnded = true;
            continue;
        }
        if (childEnded && watched[1].revents == 0 && watched[2].revents == 0) {
            break;
        }
        if (in >= 0 && watched[0].revents != 0) {
            const auto sent = write(in, input->data() + written, input->size() - written);
            if (sent > 0) {
                written += static_cast<std::size_t>(sent);
            }
            if ((sent < 0 && errno != EAGAIN) || written == input->size()) {
                closeFd(in);
                // An engine's configuration is as large as its profile: it is not held for as long as the engine runs.
                input.reset();
            }
        }
        for (auto [fd, lines, index] : {std::tuple{&out, &outLines, 1}, std::tuple{&err, &errLines, 2}}) {
            if (*fd >= 0 && watched[index].revents != 0) {
                const auto got = read(*fd, chunk.data(), chunk.size());
                const std::string_view bytes(chunk.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
                if (got > 0 && index == 1 && state.output) {
                    if (!state.abandoned) {
                        state.output(bytes);
                    }
                } else if (got > 0) {
                    lines->add(bytes);
                } else if (got == 0 || errno != EINTR) {
                    lines->flush();
                    closeFd(*fd);
                }
            }
        }
    }
    outLines.flush();
    errLines.flush();
    closeFd(ended);
    closeFd(in);
    closeFd(out);
    closeFd(err);
    // Waited for without reaping first, so that terminate() never signals a pid that was handed on.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    bool terminating = false;
    {
        std::lock_guard lock(state.mutex);
        waitpid(pid, &status, 0);
        state.exitCode = exitCodeOf(status);
        terminating = state.terminating;
    }
    state.reaped.notify_all();
    if (!terminating && !state.abandoned && state.ended) {
        state.ended(exitCodeOf(status));
    }
}

std::expected<std::string, std::string> ChildProcess::capture(const std::string& program,
                                                              const std::vector<std::string>& arguments,
                                                              const std::string& workingDirectory, std::string input,
                                                              std::chrono::milliseconds limit) {
    // Filled on the child's thread; the caller reads it once the end is known, or after killing it.
    struct Captured {
        std::mutex mutex;
        std::condition_variable ended;
        std::optional<int> code;
        std::string output;
        std::string lastError;
    };
    auto captured = std::make_shared<Captured>();
    auto child = start(
        program, arguments, workingDirectory, std::move(input),
        [captured](std::string_view line) {
            std::lock_guard lock(captured->mutex);
            captured->lastError = line;
        },
        [captured](int code) {
            {
                std::lock_guard lock(captured->mutex);
                captured->code = code;
            }
            captured->ended.notify_all();
        },
        [captured](std::string_view bytes) {
            std::lock_guard lock(captured->mutex);
            captured->output.append(bytes);
        });
    if (!child) {
        return std::unexpected(child.error());
    }
    std::unique_lock lock(captured->mutex);
    if (!captured->ended.wait_for(lock, limit, [&] { return captured->code.has_value(); })) {
        lock.unlock();
        (*child)->terminate(std::chrono::milliseconds(0));
        return std::unexpected(program + " did not finish within " + std::to_string(limit.count()) + " ms");
    }
    if (*captured->code != 0) {
        return std::unexpected(program + " exited with code " + std::to_string(*captured->code) +
                               (captured->lastError.empty() ? std::string() : ": " + captured->lastError));
    }
    return std::move(captured->output);
}

pid_t ChildProcess::pid() const {
    return state_->pid;
}

std::optional<int> ChildProcess::exitCode() const {
    std::lock_guard lock(state_->mutex);
    return state_->exitCode;
}

void ChildProcess::terminate(std::chrono::milliseconds grace) {
    const bool fromCallback = thread_.get_id() == std::this_thread::get_id();
    {
        auto& state = *state_;
        std::unique_lock lock(state.mutex);
        state.terminating = true;
        // Never a pid of 0 or below: those would signal a whole process group, or every process there is.
        // Its whole group: a process it started would otherwise keep running, and keep its pipes open.
        if (state.pid > 0 && !state.exitCode) {
            kill(-state.pid, SIGTERM);
            const auto reaped = [&state] { return state.exitCode.has_value(); };
            if (fromCallback) {
                // This thread reaps it, once the callback has returned.
                const auto killAt = std::chrono::steady_clock::now() + grace;
                state.killAt = std::min(state.killAt.value_or(killAt), killAt);
            } else if (!state.reaped.wait_for(lock, grace, reaped)) {
                kill(-state.pid, SIGKILL);
                state.reaped.wait(lock, reaped);
            }
        }
    }
    if (thread_.joinable() && !fromCallback) {
        thread_.join();
    }
}

ChildProcess::~ChildProcess() {
    terminate(std::chrono::seconds(2));
    // Still joinable only when a callback destroys it: the thread then ends by itself once the child is reaped, and
    // touches nothing but the state it keeps.
    if (thread_.joinable()) {
        state_->abandoned = true;
        thread_.detach();
    }
}

} // namespace zelno::corelib
