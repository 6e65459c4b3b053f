/*
 * Runs real programs, mostly small shell scripts, and checks how ChildProcess feeds them input,
 * hands over their output, reports their end and cleans up after them. Seen collects the callbacks
 * under a mutex while the test polls it with a bounded wait, so a missing end fails the test and
 * does not hang it. Ends are then confirmed from outside, through the list of this process's
 * children or through /proc. Some checks want that list to be empty, so a child left behind by one
 * test can fail another in the same run.
 */
#include "child_process.h"
#include "engine_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using corelib::ChildProcess;

// What one child said and how it ended.
struct Seen {
    // Guards both vectors, which callbacks fill while the test reads them.
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<int> endings;

    // The callback keeps a pointer to this object, so a Seen has to be declared before its child
    // and thereby outlive it. The text is copied, as a view need not stay valid after the call.
    ChildProcess::Line line() {
        return [this](std::string_view text) {
            std::lock_guard lock(mutex);
            lines.emplace_back(text);
        };
    }
    // Codes are appended and not overwritten, so an end reported twice would show as two elements.
    ChildProcess::Ended ended() {
        return [this](int code) {
            std::lock_guard lock(mutex);
            endings.push_back(code);
        };
    }
    std::vector<int> ends() {
        std::lock_guard lock(mutex);
        return endings;
    }
};

TEST(ChildProcessTest, TakesItsInputReadsBothOutputsLineByLineAndReportsItsExitCode) {
    Seen seen;
    // The loop stops at the end of its input, so the script can exit only once its input pipe has
    // been closed. The shell keeps the carriage return of "one", echoes it back, and the line
    // still has to arrive as "out one".
    auto child =
        ChildProcess::start("/bin/sh", {"-c", "while read -r line; do echo \"out $line\"; done; echo err >&2; exit 23"},
                            "/", std::string("one\r\ntwo\n"), seen.line(), seen.ended());
    ASSERT_TRUE(child) << child.error();
    ASSERT_TRUE(waitUntil([&] { return !seen.ends().empty(); }, 10s));
    EXPECT_EQ(seen.ends(), std::vector<int>{23});
    EXPECT_EQ((*child)->exitCode(), 23);
    std::lock_guard lock(seen.mutex);
    // Standard output and standard error are separate streams, so their relative order is not
    // fixed. The lines are read without further waiting, so they must have been delivered before
    // the end was reported.
    EXPECT_THAT(seen.lines, ::testing::UnorderedElementsAre("out one", "out two", "err"));
}

TEST(ChildProcessTest, AChildThatEndsWithoutReadingItsInputEndsOnlyItself) {
    // More than a pipe holds, so the write meets the closed end after the child has gone.
    Seen seen;
    // Writing to a pipe without a reader raises SIGPIPE, which by default would end the whole test
    // program; reaching the checks below is part of the test.
    auto child =
        ChildProcess::start("/bin/sh", {"-c", "exit 7"}, "/", std::string(1 << 20, 'x'), seen.line(), seen.ended());
    ASSERT_TRUE(child) << child.error();
    ASSERT_TRUE(waitUntil([&] { return !seen.ends().empty(); }, 10s));
    EXPECT_EQ(seen.ends(), std::vector<int>{7});
}

TEST(ChildProcessTest, ASignalEndsItWith128PlusTheSignalAndATerminationIsNotReported) {
    Seen killed;
    auto child = ChildProcess::start("/bin/sleep", {"600"}, "/", {}, killed.line(), killed.ended());
    ASSERT_TRUE(child) << child.error();
    kill((*child)->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !killed.ends().empty(); }, 10s));
    // SIGKILL is 9, so the code is 137, as a shell would report it. The SIGTERM below gives 128 +
    // 15 = 143.
    EXPECT_EQ(killed.ends(), std::vector<int>{128 + SIGKILL});

    Seen terminated;
    auto stopped = ChildProcess::start("/bin/sleep", {"600"}, "/", {}, terminated.line(), terminated.ended());
    ASSERT_TRUE(stopped);
    const auto pid = (*stopped)->pid();
    (*stopped)->terminate(2s);
    EXPECT_EQ((*stopped)->exitCode(), 128 + SIGTERM);
    // An end the owner asked for is not announced through the callback, though exitCode still
    // tells it.
    EXPECT_TRUE(terminated.ends().empty());
    // Checked without waiting, so the child must be off the list by the time terminate returns.
    EXPECT_EQ(std::ranges::count(childrenOf(getpid()), pid), 0);
}

TEST(ChildProcessTest, AProgramThatCannotRunFailsTheStart) {
    Seen seen;
    const auto child = ChildProcess::start("/nonexistent/engine", {}, "/", {}, seen.line(), seen.ended());
    ASSERT_FALSE(child);
    // A program that cannot be run is an error of start itself, not a child that ends with some
    // exit code.
    EXPECT_EQ(child.error(), "cannot start /nonexistent/engine: No such file or directory");
    EXPECT_TRUE(childrenOf(getpid()).empty());
}

TEST(ChildProcessTest, ACaptureReturnsTheWholeOutputOfARunThatSucceededAndWhyAnyOtherFailed) {
    const struct {
        std::string program;
        std::string script;
        std::chrono::milliseconds limit;
        // Success holds the raw output, failure the message. Of the two error lines of the second
        // case only the last, "refused", is quoted.
        std::expected<std::string, std::string> expected;
    } cases[] = {
        // Bytes that would split or end a line come back as they were, after the input was read.
        {"/bin/sh", "cat; printf 'a\\r\\nb\\000c'", 10s, std::string("input\0\na\r\nb\0c", 13)},
        {"/bin/sh", "echo first >&2; echo refused >&2; exit 23", 10s,
         std::unexpected(std::string("/bin/sh exited with code 23: refused"))},
        {"/bin/sh", "exec sleep 600", 200ms, std::unexpected(std::string("/bin/sh did not finish within 200 ms"))},
        {"/nonexistent/converter", "", 10s,
         std::unexpected(std::string("cannot start /nonexistent/converter: No such file or directory"))},
    };
    for (const auto& [program, script, limit, expected] : cases) {
        // The length is given because the input holds a zero byte that would cut a plain literal
        // short. cat returns its 7 bytes and printf adds 6, which makes the 13 expected in the
        // first case.
        EXPECT_EQ(ChildProcess::capture(program, {"-c", script}, "/", std::string("input\0\n", 7), limit), expected)
            << script;
        EXPECT_TRUE(childrenOf(getpid()).empty()) << script;
    }
}

// True when the process is gone, so its stat file cannot be read, or when it is a zombie that its
// new parent has yet to reap. The state is the third word as long as the program's name has no
// space, which holds for the programs used here.
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(stat >> number >> name >> state) || state == "Z";
}

// The process ids a child printed, one a line.
std::vector<pid_t> printedPids(Seen& seen) {
    std::lock_guard lock(seen.mutex);
    std::vector<pid_t> pids;
    for (const auto& line : seen.lines)
        pids.push_back(std::atoi(line.c_str()));
    return pids;
}

// A program it starts is in its group and ends with it; one that keeps the pipes open holds nothing up, even when it
// left the group.
TEST(ChildProcessTest, WhatItStartsEndsWithItAndNothingItLeavesHoldsTheEnd) {
    Seen left;
    // The background sleep inherits the output pipes and would keep them open for 600 seconds. The
    // end with code 5 is due within 10, so it must not wait for the pipes to close.
    auto leaving =
        ChildProcess::start("/bin/sh", {"-c", "sleep 600 & echo $!; exit 5"}, "/", {}, left.line(), left.ended());
    ASSERT_TRUE(leaving) << leaving.error();
    ASSERT_TRUE(waitUntil([&] { return !left.ends().empty(); }, 10s));
    EXPECT_EQ(left.ends(), std::vector<int>{5});
    ASSERT_EQ(printedPids(left).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return ended(printedPids(left)[0]); }, 10s));

    Seen escaped;
    // setsid moves the sleep into a session and group of its own, where a signal to the child's
    // group does not reach it. That is why the test kills it by hand afterwards.
    auto escaping = ChildProcess::start("/bin/sh", {"-c", "setsid sleep 600 & echo $!; exit 6"}, "/", {},
                                        escaped.line(), escaped.ended());
    ASSERT_TRUE(escaping) << escaping.error();
    ASSERT_TRUE(waitUntil([&] { return !escaped.ends().empty() && !printedPids(escaped).empty(); }, 10s));
    EXPECT_EQ(escaped.ends(), std::vector<int>{6});
    for (const pid_t pid : printedPids(escaped))
        kill(pid, SIGKILL);

    Seen stopped;
    // exec turns the shell itself into a second sleep, so the child is still running when
    // terminate is called.
    auto running = ChildProcess::start("/bin/sh", {"-c", "sleep 600 & echo $!; exec sleep 600"}, "/", {},
                                       stopped.line(), stopped.ended());
    ASSERT_TRUE(running) << running.error();
    ASSERT_TRUE(waitUntil([&] { return !printedPids(stopped).empty(); }, 10s));
    std::atomic<bool> terminated = false;
    // terminate runs on its own thread so that a call that never returns fails the test after 10
    // seconds and does not block the run.
    std::thread terminating([&] {
        (*running)->terminate(200ms);
        terminated = true;
    });
    const bool done = waitUntil([&] { return terminated.load(); }, 10s);
    EXPECT_TRUE(done);
    if (!done) {
        // Destroying a thread that is still joinable would end the program, so it is let go before
        // the early return.
        terminating.detach();
        kill(printedPids(stopped)[0], SIGKILL);
        return;
    }
    terminating.join();
    EXPECT_TRUE(waitUntil([&] { return ended(printedPids(stopped)[0]); }, 10s));
    EXPECT_TRUE(stopped.ends().empty());
}

// An owner may destroy it from one of its callbacks, while its lines still flow or at its end: nothing is called after
// that, and the child ends and is reaped all the same.
TEST(ChildProcessTest, ItsOwnerMayLetItGoFromItsCallbacks) {
    struct Owner {
        std::mutex mutex;
        // Chooses the callback that lets the child go: the first line when false, the reported end
        // when true.
        bool atEnd = false;
        std::unique_ptr<ChildProcess> child;
        bool gone = false;
        int heardAfterwards = 0;

        void heard(bool end) {
            // The child is moved out under the lock but destroyed after it is released, so a
            // callback that runs meanwhile can still take the mutex. Such a callback finds child
            // already empty and does nothing; only calls after the destruction has returned are
            // counted.
            std::unique_ptr<ChildProcess> leaving;
            {
                std::lock_guard lock(mutex);
                if (gone) {
                    ++heardAfterwards;
                    return;
                }
                if (end == atEnd) {
                    leaving = std::move(child);
                }
            }
            if (leaving) {
                leaving.reset();
                std::lock_guard lock(mutex);
                gone = true;
            }
        }
    };
    for (const bool atEnd : {false, true}) {
        auto owner = std::make_shared<Owner>();
        owner->atEnd = atEnd;
        // Held until the owner holds the child, so no callback lets go of it before.
        std::unique_lock holding(owner->mutex);
        // yes prints without end, so lines are still flowing when the child is let go. The
        // counting loop prints 0 to 1999 and then ends by itself.
        auto child = ChildProcess::start(
            "/bin/sh", {"-c", atEnd ? "i=0; while [ $i -lt 2000 ]; do echo $i; i=$((i+1)); done" : "yes"}, "/", {},
            [owner](std::string_view) { owner->heard(false); }, [owner](int) { owner->heard(true); });
        ASSERT_TRUE(child) << child.error();
        const pid_t pid = (*child)->pid();
        owner->child = std::move(*child);
        holding.unlock();

        ASSERT_TRUE(waitUntil(
            [&] {
                std::lock_guard lock(owner->mutex);
                return owner->gone;
            },
            10s))
            << (atEnd ? "at its end" : "at a line");
        EXPECT_TRUE(waitUntil([&] { return std::ranges::count(childrenOf(getpid()), pid) == 0; }, 10s));
        std::lock_guard lock(owner->mutex);
        EXPECT_EQ(owner->heardAfterwards, 0);
    }
}

// What the engine makes (its sockets) is the user's alone whatever the app's umask; and a program without the right
// to run is said to be that, never a refused permission, which the client reads as a missing VPN permission.
TEST(ChildProcessTest, RunsUnderAUserOnlyUmaskAndNamesAProgramThatIsNotExecutable) {
    // The widest umask is set first, so the 0077 the child prints must be its own. The umask
    // belongs to the whole process, hence it is put back right after the start.
    const mode_t previous = umask(0);
    Seen seen;
    auto child = ChildProcess::start("/bin/sh", {"-c", "umask"}, "/", {}, seen.line(), seen.ended());
    umask(previous);
    ASSERT_TRUE(child) << child.error();
    ASSERT_TRUE(waitUntil([&] { return !seen.ends().empty(); }, 10s));
    {
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.lines, std::vector<std::string>{"0077"});
    }

    QTemporaryDir folder;
    const auto program = folder.filePath(QStringLiteral("v2ray")).toStdString();
    std::ofstream(program) << "#!/bin/sh\n";
    // Readable and writable but without an execute bit, so the file exists and still cannot be
    // run.
    chmod(program.c_str(), 0644);
    Seen never;
    const auto refused = ChildProcess::start(program, {}, "/", {}, never.line(), never.ended());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "cannot start " + program + ": it is not executable");
    EXPECT_EQ(refused.error().find("denied"), std::string::npos);
}

TEST(ChildProcessTest, DiesWithTheProcessThatStartedIt) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        Seen seen;
        auto child = ChildProcess::start("/bin/sleep", {"600"}, "/", {}, seen.line(), seen.ended());
        // A failed start sends -1, which the check for a positive process id then turns into a
        // test failure.
        const pid_t pid = child ? (*child)->pid() : -1;
        (void)!write(report[1], &pid, sizeof(pid));
        // Keeps the intermediate process alive until it is killed, so its death is what has to end
        // the sleep.
        pause();
        _exit(0);
    }
    // With this copy of the write end closed, the read returns at once if the forked process dies
    // before it has written.
    close(report[1]);
    pid_t grandchild = -1;
    const auto got = read(report[0], &grandchild, sizeof(grandchild));
    close(report[0]);
    // SIGKILL cannot be caught, so no destructor runs in that process and none can have ended the
    // sleep.
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof(grandchild)));
    ASSERT_GT(grandchild, 0);
    // Orphaned, it is killed and reaped by whoever adopts it.
    EXPECT_TRUE(waitUntil(
        [&] {
            std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
            std::string pid, name, state;
            return !(stat >> pid >> name >> state) || state == "Z";
        },
        10s));
    // Where this process adopts orphans (the first of a PID namespace), it is the one to reap it.
    waitpid(grandchild, nullptr, WNOHANG);
}

} // namespace
} // namespace zelno::test
