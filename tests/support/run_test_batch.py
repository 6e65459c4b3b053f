#!/usr/bin/env python3
"""Runs a GoogleTest binary's tests in one process instead of one process each, and names every failing test.

A process per test paid the sanitizers', Qt's and fontconfig's start-up and a leak scan at exit for every test. One
process pays them once. What one process would hide is handled here: a test that crashes or hangs is named, and the
tests after it run in a new process; output is kept only for tests that fail, so the summary is never truncated away.

Usage: run_test_batch.py BINARY [--filter F] [--shards N --shard I] [--test-timeout S]
"""

import argparse
import os
import re
import selectors
import signal
import subprocess
import sys
import time

RUN = re.compile(r"^\[ RUN      \] (\S+)")
DONE = re.compile(r"^\[ {7}OK \] (\S+)|^\[  FAILED  \] (\S+?),? .*\(\d+ ms\)$|^\[  SKIPPED \] (\S+)")
FAILED = re.compile(r"^\[  FAILED  \] (\S+?),? .*\(\d+ ms\)$")


def list_tests(binary, gtest_filter):
    """The tests the filter selects, in the order GoogleTest numbers them, disabled ones left out."""
    out = subprocess.run([binary, "--gtest_list_tests", f"--gtest_filter={gtest_filter}"],
                         capture_output=True, text=True, check=True).stdout
    names, suite = [], ""
    for line in out.splitlines():
        if not line.strip():
            continue
        name = line.split("#", 1)[0].strip()
        if not line.startswith(" "):
            suite = name
        elif not (suite.startswith("DISABLED_") or "/DISABLED_" in suite or name.startswith("DISABLED_")):
            names.append(suite + name)
    return names


class Run:
    """One process over a filter: streams its output, watching each test's time."""

    def __init__(self, binary, gtest_filter, env, test_timeout):
        self.process = subprocess.Popen([binary, f"--gtest_filter={gtest_filter}"], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, env=env, start_new_session=True)
        self.test_timeout = test_timeout
        self.finished = set()
        self.failed = set()
        self.current = None
        self.timed_out = False

    def follow(self, report):
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        buffered = b""
        held = []  # the current test's lines, printed only if it fails
        started = time.monotonic()
        while True:
            if self.current and time.monotonic() - started > self.test_timeout:
                self.timed_out = True
                os.killpg(self.process.pid, signal.SIGKILL)
                break
            if not selector.select(timeout=1.0):
                continue
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                break
            buffered += chunk
            *lines, buffered = buffered.split(b"\n")
            for raw in lines:
                line = raw.decode("utf-8", "replace")
                run = RUN.match(line)
                if run:
                    self.current, held, started = run.group(1), [line], time.monotonic()
                    continue
                done = DONE.match(line)
                if done and self.current:
                    name = next(g for g in done.groups() if g)
                    self.finished.add(name)
                    if FAILED.match(line):
                        self.failed.add(name)
                        report("\n".join(held + [line]))
                    else:
                        report(line)
                    self.current, held = None, []
                    continue
                if self.current:
                    held.append(line)
                else:
                    report(line)
        selector.close()
        self.process.wait()
        if self.current:
            report("\n".join(held))
        return self.process.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--filter", default="*")
    parser.add_argument("--shards", type=int, default=1)
    parser.add_argument("--shard", type=int, default=0)
    parser.add_argument("--test-timeout", type=float, default=120.0)
    args = parser.parse_args()

    def report(text):
        print(text, flush=True)

    env = dict(os.environ)
    if args.shards > 1:
        env["GTEST_TOTAL_SHARDS"] = str(args.shards)
        env["GTEST_SHARD_INDEX"] = str(args.shard)

    failures = {}  # name -> reason
    finished = set()
    gtest_filter = args.filter
    tests_run = 0
    while True:
        run = Run(args.binary, gtest_filter, env, args.test_timeout)
        code = run.follow(report)
        finished |= run.finished
        tests_run += len(run.finished)
        for name in run.failed:
            failures[name] = "failed"
        if run.current is None and code == 0:
            break
        if run.current is None:
            # Every test ended, yet the process did not succeed: a leak found at exit, or a crash while tearing down.
            if not run.failed:
                failures[f"({os.path.basename(args.binary)} at exit)"] = f"exit code {code} after its last test"
            break
        failures[run.current] = (f"did not end within {args.test_timeout:.0f} s" if run.timed_out
                                 else f"ended the process (exit code {code})")
        finished.add(run.current)
        tests_run += 1
        # The tests after it run in a new process: the shard's tests are the ones GoogleTest would number for it.
        selected = list_tests(args.binary, args.filter)
        if args.shards > 1:
            selected = [name for i, name in enumerate(selected) if i % args.shards == args.shard]
        remaining = [name for name in selected if name not in finished]
        if not remaining:
            break
        env.pop("GTEST_TOTAL_SHARDS", None)
        env.pop("GTEST_SHARD_INDEX", None)
        gtest_filter = ":".join(remaining)
        report(f"[ BATCH    ] {len(remaining)} tests left run in a new process")

    if failures:
        report(f"\n{len(failures)} of {tests_run} tests failed:")
        for name, reason in sorted(failures.items()):
            report(f"FAILED {name}: {reason}")
        return 1
    report(f"{tests_run} tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
