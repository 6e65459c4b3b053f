#!/usr/bin/env python3
"""Whole-process start-up of the built app: launch to first frame, and resident memory once started.

Starts the app N times without a display, all runs sharing one temporary home (the first run is a first start, the
others find their files in place), and prints each run and the medians. The app reports its first painted frame on
standard output only when ZELNO_REPORT_FIRST_FRAME is set.

usage: startup_bench.py <path to zelnovpn> [runs] [--settle SECONDS]
"""

import argparse
import os
import selectors
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def resident_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for the app")


def one_run(app, home, settle, limit):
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
    started = time.monotonic()
    process = subprocess.Popen([app], env=environment, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        selector = selectors.DefaultSelector()
        selector.register(process.stdout, selectors.EVENT_READ)
        pending = b""
        first_frame = None
        while first_frame is None:
            remaining = limit - (time.monotonic() - started)
            if remaining <= 0 or not selector.select(remaining):
                raise RuntimeError("no first frame within the time limit")
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError(f"the app ended before its first frame (exit code {process.wait()})")
            pending += chunk
            if b"first frame\n" in pending:
                first_frame = time.monotonic()
        time.sleep(settle)
        return (first_frame - started) * 1000.0, resident_kib(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("runs", nargs="?", type=int, default=20)
    parser.add_argument("--settle", type=float, default=0.5,
                        help="seconds between the first frame and reading the resident memory")
    parser.add_argument("--limit", type=float, default=30.0, help="seconds allowed for one start")
    arguments = parser.parse_args()

    launches, memory = [], []
    with tempfile.TemporaryDirectory(prefix="zelno-startup-") as home:
        for run in range(arguments.runs):
            milliseconds, kib = one_run(arguments.app, home, arguments.settle, arguments.limit)
            launches.append(milliseconds)
            memory.append(kib)
            kind = "first start" if run == 0 else "later start"
            print(f"run {run + 1:2d} ({kind}): launch to first frame {milliseconds:7.1f} ms, "
                  f"resident {kib / 1024:6.1f} MiB")
    print(f"median of {arguments.runs}: launch to first frame {statistics.median(launches):.1f} ms, "
          f"resident memory {statistics.median(memory) / 1024:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
