#!/usr/bin/env python3
"""What the app costs while nothing happens: processor use and wakeups per second, disconnected on the home page.

Starts the app without a display in a temporary home past the intro, waits for its first frame and a settling time,
then reads /proc over a window: processor time of the whole process, and the voluntary and involuntary context
switches of all its threads. Threads come and go (the core's gRPC server starts and ends threads as calls come), and an ended thread's switches
are kept nowhere in /proc, so the threads are sampled several times a second and each keeps the last count seen.
Prints each run with the threads that woke most, and the medians.

usage: idle_bench.py <path to zelnovpn> [runs] [--window SECONDS] [--settle SECONDS]
"""

import argparse
import collections
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from startup_bench import app_environment, end, processor_ms, wait_for_first_frame

CPU_GOAL = 0.5
WAKEUP_GOAL = 20.0
SAMPLE_PERIOD = 0.2


def switches(pid):
    """The context switches of every thread of `pid` so far, with its name, by thread id."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm", encoding="utf-8") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/task/{task}/status", encoding="ascii") as status:
                counts[task] = (name, sum(int(line.split()[1]) for line in status if "ctxt_switches:" in line))
        except (FileNotFoundError, ProcessLookupError):
            continue
    return counts


def one_run(app, home, settle, window, limit):
    process = subprocess.Popen([app], env=app_environment(home), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        wait_for_first_frame(process, time.monotonic(), limit)
        time.sleep(settle)
        before, before_processor, started = switches(process.pid), processor_ms(process.pid), time.monotonic()
        seen = dict(before)
        while time.monotonic() - started < window:
            time.sleep(SAMPLE_PERIOD)
            seen.update(switches(process.pid))
        after_processor, elapsed = processor_ms(process.pid), time.monotonic() - started
        if process.poll() is not None:
            raise RuntimeError("the app ended during the window")
        by_name = collections.Counter()
        for task, (name, count) in seen.items():
            by_name[name] += count - before.get(task, (name, 0))[1]
        woken = sum(by_name.values()) / elapsed
        busiest = ", ".join(f"{name} {count / elapsed:.1f}" for name, count in by_name.most_common(4))
        return (after_processor - before_processor) / (elapsed * 10.0), woken, len(seen), busiest
    finally:
        end(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("runs", nargs="?", type=int, default=3)
    parser.add_argument("--window", type=float, default=60.0, help="seconds measured in each run")
    parser.add_argument("--settle", type=float, default=5.0, help="seconds between the first frame and the window")
    parser.add_argument("--limit", type=float, default=30.0, help="seconds allowed for one start")
    arguments = parser.parse_args()

    print(f"load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    processor, wakeups = [], []
    with tempfile.TemporaryDirectory(prefix="zelno-idle-") as home:
        store = os.path.join(home, "data", "ZelnoVPN")
        os.makedirs(store)
        with open(os.path.join(store, "shared_preferences.json"), "w", encoding="utf-8") as preferences:
            json.dump({"preferences_version": 1, "intro_completed": True}, preferences)
        for run in range(arguments.runs):
            cpu, woken, threads, busiest = one_run(arguments.app, home, arguments.settle, arguments.window,
                                                   arguments.limit)
            processor.append(cpu)
            wakeups.append(woken)
            print(f"run {run + 1:2d}: processor {cpu:5.2f} %, wakeups {woken:6.1f}/s over {threads} threads "
                  f"(most: {busiest})")
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    cpu, woken = statistics.median(processor), statistics.median(wakeups)
    within = cpu <= CPU_GOAL and woken <= WAKEUP_GOAL
    print(f"median of {len(processor)} over {arguments.window:.0f} s, disconnected on the home page: processor "
          f"{cpu:.2f} % (goal {CPU_GOAL} %), wakeups {woken:.1f}/s (goal {WAKEUP_GOAL:.0f}/s): "
          f"{'within' if within else 'OVER'} the goal")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
