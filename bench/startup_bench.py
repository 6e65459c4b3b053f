#!/usr/bin/env python3
"""Whole-process start-up of the built app: launch to first frame, and resident memory once started.

Starts the app N times without a display, all runs sharing one temporary home (the first run is a first start, the
others find their files in place), and prints each run and the medians. The app reports its first painted frame on
standard output only when ZELNO_REPORT_FIRST_FRAME is set.

With --floor, each app run is paired with a run of the floor program (a bare window linked like the app, reporting
its first frame the same way), taking turns so that both meet the same machine load, and the medians are compared
as ratios against the limits the app must stay within.

With --returning, the app's home is that of a user past the intro, so every start shows the home page instead of
the intro.

Run as root, it runs in a network of its own: the app's core listens on a fixed loopback port, and a core that an app
or test started elsewhere on this machine would otherwise serve there, so the measured app would load none of its own.

usage: startup_bench.py <path to zelnovpn> [runs] [--floor <path to startup_floor>] [--settle SECONDS] [--returning]
"""

import argparse
import json
import os
import selectors
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import e2e_support  # noqa: E402


def resident_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for the app")


def processor_ms(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def app_environment(home):
    """The environment of an app run in `home`, off the user's session bus, reporting its first frame."""
    environment = dict(os.environ)
    environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment.update({
        "QT_QPA_PLATFORM": "offscreen",
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_RUNTIME_DIR": runtime,
        "ZELNO_REPORT_FIRST_FRAME": "1",
    })
    return environment


def past_intro(home):
    """Makes `home` the home of a user who has been through the intro; the app's data folder."""
    store = os.path.join(home, "data", "ZelnoVPN")
    os.makedirs(store)
    with open(os.path.join(store, "shared_preferences.json"), "w", encoding="utf-8") as preferences:
        json.dump({"preferences_version": 1, "intro_completed": True}, preferences)
    return store


def wait_for_first_frame(process, started, limit):
    selector = selectors.DefaultSelector()
    selector.register(process.stdout, selectors.EVENT_READ)
    pending = b""
    while b"first frame\n" not in pending:
        remaining = limit - (time.monotonic() - started)
        if remaining <= 0 or not selector.select(remaining):
            raise RuntimeError("no first frame within the time limit")
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            raise RuntimeError(f"the app ended before its first frame (exit code {process.wait()})")
        pending += chunk


def end(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def one_run(app, home, settle, limit):
    started = time.monotonic()
    process = subprocess.Popen([app], env=app_environment(home), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        wait_for_first_frame(process, started, limit)
        first_frame = time.monotonic()
        processor = processor_ms(process.pid)
        time.sleep(settle)
        return (first_frame - started) * 1000.0, resident_kib(process.pid), processor
    finally:
        end(process)


LAUNCH_LIMIT = 2.0
MEMORY_LIMIT = 1.6


def summary(name, launches, memory, processor):
    launch, kib, cpu = statistics.median(launches), statistics.median(memory), statistics.median(processor)
    print(f"{name} median of {len(launches)}: launch to first frame {launch:.1f} ms, "
          f"resident memory {kib / 1024:.1f} MiB, processor time to first frame {cpu:.0f} ms")
    return launch, kib, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("runs", nargs="?", type=int, default=20)
    parser.add_argument("--floor", help="the floor program to compare the app with")
    parser.add_argument("--settle", type=float, default=0.5,
                        help="seconds between the first frame and reading the resident memory")
    parser.add_argument("--limit", type=float, default=30.0, help="seconds allowed for one start")
    parser.add_argument("--returning", action="store_true", help="start the app past the intro")
    arguments = parser.parse_args()
    e2e_support.isolate_network()
    e2e_support.bring_loopback_up()

    programs = [("app", arguments.app)] + ([("floor", arguments.floor)] if arguments.floor else [])
    results = {name: ([], [], []) for name, _ in programs}
    print(f"load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    with tempfile.TemporaryDirectory(prefix="zelno-startup-") as home:
        if arguments.returning:
            past_intro(os.path.join(home, "app"))
        for run in range(arguments.runs):
            for name, path in programs:
                measured = one_run(path, os.path.join(home, name), arguments.settle, arguments.limit)
                for series, value in zip(results[name], measured):
                    series.append(value)
                milliseconds, kib, cpu = measured
                kind = "first start" if run == 0 else "later start"
                print(f"run {run + 1:2d} {name:5s} ({kind}): launch to first frame {milliseconds:7.1f} ms, "
                      f"resident {kib / 1024:6.1f} MiB, processor {cpu:5.0f} ms")
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    app_launch, app_kib, app_cpu = summary("app", *results["app"])
    if not arguments.floor:
        return 0
    floor_launch, floor_kib, floor_cpu = summary("floor", *results["floor"])
    launch_ratio, memory_ratio = app_launch / floor_launch, app_kib / floor_kib
    within = launch_ratio <= LAUNCH_LIMIT and memory_ratio <= MEMORY_LIMIT
    # Processor time is told apart because a busy machine stretches the wall-clock times of a many-threaded app more.
    print(f"app / floor: launch to first frame {launch_ratio:.2f}x (limit {LAUNCH_LIMIT}x), "
          f"resident memory {memory_ratio:.2f}x (limit {MEMORY_LIMIT}x): {'within' if within else 'OVER'} the limits; "
          f"processor time {app_cpu / floor_cpu:.2f}x")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
