#!/usr/bin/env python3
"""A second start that hands its link to the running app: launch to exit of the second process.

Starts the app once without a display in a temporary home past the intro, waits for its first frame, then starts it
N more times with a subscription link, each of which hands the link over and ends; prints each run and the median.

usage: second_start_bench.py <path to zelnovpn> [runs] [--limit SECONDS]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from startup_bench import app_environment, end, past_intro, wait_for_first_frame

LINK = "zelno://import/http://127.0.0.1:8000/sub"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("runs", nargs="?", type=int, default=20)
    parser.add_argument("--limit", type=float, default=30.0, help="seconds allowed for one start")
    arguments = parser.parse_args()

    print(f"load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    handovers = []
    with tempfile.TemporaryDirectory(prefix="zelno-second-start-") as home:
        past_intro(home)
        environment = app_environment(home)
        first = subprocess.Popen([arguments.app], env=environment, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            wait_for_first_frame(first, time.monotonic(), arguments.limit)
            for run in range(arguments.runs):
                started = time.monotonic()
                second = subprocess.run([arguments.app, LINK], env=environment, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, timeout=arguments.limit, check=False)
                handovers.append((time.monotonic() - started) * 1000.0)
                if second.returncode != 0:
                    raise RuntimeError(f"the second start ended with exit code {second.returncode}")
                if first.poll() is not None:
                    raise RuntimeError("the first start ended")
                print(f"run {run + 1:2d}: launch to exit of the second start {handovers[-1]:7.1f} ms")
        finally:
            end(first)
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    print(f"median of {len(handovers)}: launch to exit of a second start that hands its link over "
          f"{statistics.median(handovers):.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
