#!/usr/bin/env python3
"""What the app costs while nothing happens: processor use and wakeups per second, in three states of the home page.

- disconnected: started without a display in a temporary home past the intro, after its first frame and a settling
  time;
- connected, delay testing (simulated engine only): on an X server of its own (Xvfb), a subscription from 127.0.0.1
  added from the clipboard and connected with the keyboard; until its delay is tested the button looks like
  connecting and the delay shows a shimmer, the one animation that runs on by itself;
- connected, delay known: the same session after a delay test.

With v2ray installed the app runs its real engine, connected to a v2ray server on 127.0.0.1 (shadowsocks, handing what
it carries to an HTTP server of this script's own, so the delay test passes without the internet), and the figures are
of the app and its v2ray child together; the core tests the delay by itself after connecting, so the "testing" state
passes too soon to measure. `--engine simulated` measures the simulated engine as before.

Run as root, it runs in a network of its own, so the app sets up its own core on the core's fixed loopback port
instead of using one that an app or test started elsewhere on this machine serves there.

Each window reads /proc: processor time of each process, and the voluntary and involuntary context switches of all
their threads. Threads come and go (the core's gRPC server starts and ends threads as calls come), and an ended
thread's switches are kept nowhere in /proc, so the threads are sampled several times a second and each keeps the last
count seen. Prints each run with the threads that woke most, and the medians of each state against its goal. The
involuntary switches are shown apart too: they are preemptions, which a loaded machine adds although the app did not
wake.

usage: idle_bench.py <path to zelnovpn> [runs] [--window SECONDS] [--settle SECONDS] [--states NAME,...]
                     [--engine v2ray|simulated]
"""

import argparse
import base64
import collections
import http.server
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from startup_bench import app_environment, end, past_intro, processor_ms, wait_for_first_frame

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import e2e_support  # noqa: E402

SAMPLE_PERIOD = 0.2
DISCONNECTED = "disconnected"
TESTING = "connected, delay testing"
KNOWN = "connected, delay known"
# Per state: the processor goal in per cent and the wakeup goal per second.
GOALS = {DISCONNECTED: (0.5, 20.0), TESTING: (2.0, None), KNOWN: (0.5, 20.0)}
# The delay under the connect button, in a window of 1280 by 900.
DELAY_AT = (772, 539)
SHORT_NAMES = {"disconnected": DISCONNECTED, "testing": TESTING, "known": KNOWN}


V2RAY = "/usr/bin/v2ray"
# Throwaway credentials of the loopback server.
PASSWORD = "loopback-idle-password"


def switches(pids):
    """The context switches of every thread of the processes `pids` so far, with its process's and its own name and
    the preempted ones among them, by (process, thread id)."""
    counts = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
                process_name = comm.read().strip()
            tasks = os.listdir(f"/proc/{pid}/task")
        except (FileNotFoundError, ProcessLookupError):
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/comm", encoding="utf-8") as comm:
                    name = comm.read().strip()
                with open(f"/proc/{pid}/task/{task}/status", encoding="ascii") as status:
                    lines = [line.split() for line in status if "ctxt_switches:" in line]
                counts[(pid, task)] = (process_name, name, sum(int(line[1]) for line in lines),
                                       sum(int(line[1]) for line in lines
                                           if line[0] == "nonvoluntary_ctxt_switches:"))
            except (FileNotFoundError, ProcessLookupError):
                continue
    return counts


def children(pid):
    """The processes `pid` started, as the kernel lists them per thread."""
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as listed:
                found.extend(int(child) for child in listed.read().split())
    except (FileNotFoundError, ProcessLookupError):
        pass
    return found


def processor_of(pids):
    total = 0.0
    for pid in pids:
        try:
            total += processor_ms(pid)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def measure(process, window):
    """Processor per cent, wakeups per second, threads seen, the busiest threads and the switches per second that were
    preemptions of `process` and its children over `window`: on a loaded machine these count too although the app did
    not wake."""
    pids = [process.pid] + children(process.pid)
    before, before_processor, started = switches(pids), processor_of(pids), time.monotonic()
    per_process_before = {pid: processor_of([pid]) for pid in pids}
    seen = dict(before)
    while time.monotonic() - started < window:
        time.sleep(SAMPLE_PERIOD)
        seen.update(switches(pids))
    after_processor, elapsed = processor_of(pids), time.monotonic() - started
    if process.poll() is not None:
        raise RuntimeError("the app ended during the window")
    by_name = collections.Counter()
    by_process = collections.Counter()
    preempted = 0
    for key, (process_name, name, count, preemptions) in seen.items():
        _, _, count_before, preemptions_before = before.get(key, (process_name, name, 0, 0))
        by_name[f"{process_name}/{name}"] += count - count_before
        by_process[process_name] += count - count_before
        preempted += preemptions - preemptions_before
    woken = sum(by_name.values()) / elapsed
    busiest = ", ".join(f"{name} {count / elapsed:.1f}" for name, count in by_name.most_common(4))
    split = "; ".join(f"{name} {(processor_of([pid]) - per_process_before[pid]) / (elapsed * 10.0):.2f} %, "
                      f"{by_process[name] / elapsed:.1f}/s"
                      for pid in pids for name in [seen.get((pid, str(pid)), ("?",))[0]])
    return (after_processor - before_processor) / (elapsed * 10.0), woken, len(seen), busiest + " | " + split, \
        preempted / elapsed


def disconnected_run(app, settle, window, limit):
    with tempfile.TemporaryDirectory(prefix="zelno-idle-") as home:
        past_intro(home)
        process = subprocess.Popen([app], env=app_environment(home), stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            wait_for_first_frame(process, time.monotonic(), limit)
            time.sleep(settle)
            return {DISCONNECTED: measure(process, window)}
        finally:
            end(process)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Subscription(http.server.BaseHTTPRequestHandler):
    """The subscription, and the internet behind the loopback server: every request that server carries comes here,
    so the connection test answers. For the simulated engine, one vless server, this HTTP server itself: its delay
    test reaches it."""

    def do_GET(self):
        if self.path != "/sub":
            self.send_response(204)
            self.end_headers()
            return
        if self.server.ss_port:
            method = base64.urlsafe_b64encode(("aes-128-gcm:" + PASSWORD).encode()).decode().rstrip("=")
            body = f"ss://{method}@127.0.0.1:{self.server.ss_port}#Idle%20node\n".encode()
        else:
            body = (f"vless://0b8a8c6e-9f1d-4c2a-8e0f-000000000001@127.0.0.1:{self.server.server_port}"
                    "?security=tls&type=ws#Idle%20node\n").encode()
        self.send_response(200)
        self.send_header("profile-title", "Idle")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_HEAD(self):
        self.send_response(204)
        self.end_headers()

    def log_message(self, *arguments):
        pass


def start_server(ss_port, exit_port):
    """The loopback v2ray server: shadowsocks, handing all it carries to the HTTP server."""
    config = {
        "log": {"loglevel": "warning"},
        "inbounds": [{"listen": "127.0.0.1", "port": ss_port, "protocol": "shadowsocks",
                      "settings": {"method": "aes-128-gcm", "password": PASSWORD, "network": "tcp"}}],
        "outbounds": [{"protocol": "freedom", "settings": {"redirect": f"127.0.0.1:{exit_port}"}}],
    }
    server = subprocess.Popen([V2RAY, "-config", "stdin:"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, text=True)
    server.stdin.write(json.dumps(config))
    server.stdin.close()
    for _ in range(200):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", ss_port)) == 0:
                return server
        time.sleep(0.05)
    server.kill()
    raise RuntimeError("the loopback v2ray server did not start")


def connected_run(app, settle, window, states, real):
    """The connected states, in one session on an X server of its own."""
    results = {}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Subscription)
    server.ss_port = free_port() if real else 0
    threading.Thread(target=server.serve_forever, daemon=True).start()
    processes = []
    engine_server = start_server(server.ss_port, server.server_port) if real else None
    try:
        with tempfile.TemporaryDirectory(prefix="zelno-idle-") as home:
            try:
                environment = e2e_support.app_environment(home, processes)
                preferences = {"intro_completed": True}
                if real:
                    environment.pop("QUORVEL_CORE_ENGINE", None)
                    # The usual mixed port may be taken on a shared machine.
                    preferences.update({"service-mode": "proxy", "mixed-port": free_port()})
                else:
                    environment["QUORVEL_CORE_ENGINE"] = "simulated"
                e2e_support.write_preferences(home, preferences)
                process, console = e2e_support.start_app(app, home, environment, processes)
                desktop = e2e_support.Desktop(environment, processes)
                console.wait_for("the first frame", r"first frame\n")
                window_id = desktop.window(1280, 900)
                console.wait_for("the home page", r"connectButtonStateProvider : [^\n]*label: Tap to connect")
                desktop.put_on_clipboard(f"http://127.0.0.1:{server.server_port}/sub")
                # The app bar's "+"; the sheet's first button, "Clipboard", has the keyboard.
                desktop.x("mousemove", "--window", window_id, str(1280 - 26), "28", "click", "1")
                console.wait_for("the add-profile sheet", r"didAddProvider : addProfilePageNotifierProvider")
                time.sleep(0.6)
                desktop.x("key", "--window", window_id, "space")
                console.wait_for("the sheet closed", r"didDisposeProvider : addProfilePageNotifierProvider")
                # The connect button has the keyboard back.
                desktop.x("key", "--window", window_id, "space")
                if not real:
                    console.wait_for("the untested connection", r"connectButtonStateProvider : [^\n]*-> [^\n]*"
                                                                r"label: Connecting\.\.\., enabled: true")
                    time.sleep(settle)
                    if TESTING in states:
                        results[TESTING] = measure(process, window)
                    # A click on the delay, under the button, tests it.
                    desktop.x("mousemove", "--window", window_id, str(DELAY_AT[0]), str(DELAY_AT[1]), "click", "1")
                console.wait_for("the delay", r"connectButtonStateProvider : [^\n]*-> ConnectButtonState\([^\n]*"
                                              r"label: Connected,")
                if real and len(children(process.pid)) != 1:
                    raise RuntimeError("connected without exactly one engine process")
                time.sleep(settle)
                if KNOWN in states:
                    results[KNOWN] = measure(process, window)
            finally:
                # The app and its X server end before their home folder goes.
                e2e_support.stop_all(processes)
    finally:
        server.shutdown()
        if engine_server:
            engine_server.kill()
            engine_server.wait()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("runs", nargs="?", type=int, default=3)
    parser.add_argument("--window", type=float, default=60.0, help="seconds measured in each state of each run")
    parser.add_argument("--settle", type=float, default=5.0, help="seconds between reaching a state and its window")
    parser.add_argument("--limit", type=float, default=30.0, help="seconds allowed for one start")
    parser.add_argument("--states", default=None,
                        help="which states to measure: disconnected, testing (simulated engine only), known")
    parser.add_argument("--engine", choices=("v2ray", "simulated"),
                        default="v2ray" if shutil.which(V2RAY) else "simulated",
                        help="the engine of the connected states: the app's own (v2ray) when it is installed")
    arguments = parser.parse_args()
    e2e_support.isolate_network()
    e2e_support.bring_loopback_up()
    real = arguments.engine == "v2ray"
    default_states = "disconnected,known" if real else "disconnected,testing,known"
    states = [SHORT_NAMES[name] for name in (arguments.states or default_states).split(",")]
    if real and TESTING in states:
        parser.error("the real engine tests the delay by itself at once: no testing state to measure")

    print(f"engine: {arguments.engine}; load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    figures = {state: ([], [], []) for state in states}
    for run in range(arguments.runs):
        results = {}
        if DISCONNECTED in states:
            results.update(disconnected_run(arguments.app, arguments.settle, arguments.window, arguments.limit))
        if TESTING in states or KNOWN in states:
            try:
                results.update(connected_run(arguments.app, arguments.settle, arguments.window, states, real))
            except e2e_support.Failure as failure:
                raise RuntimeError(f"the connected session failed: {failure}") from failure
        for state in states:
            cpu, woken, threads, busiest, preempted = results[state]
            figures[state][0].append(cpu)
            figures[state][1].append(woken)
            figures[state][2].append(preempted)
            print(f"run {run + 1:2d}, {state}: processor {cpu:5.2f} %, wakeups {woken:6.1f}/s ({preempted:.1f} of them "
                  f"preemptions) over {threads} threads (most: {busiest})")
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    all_within = True
    for state in states:
        cpu, woken = statistics.median(figures[state][0]), statistics.median(figures[state][1])
        cpu_goal, wakeup_goal = GOALS[state]
        within = cpu <= cpu_goal and (wakeup_goal is None or woken <= wakeup_goal)
        all_within = all_within and within
        wakeup_text = (f"wakeups {woken:.1f}/s, {statistics.median(figures[state][2]):.1f} of them preemptions" +
                       (f" (goal {wakeup_goal:.0f}/s)" if wakeup_goal else ""))
        print(f"median of {arguments.runs} over {arguments.window:.0f} s, {state}: processor {cpu:.2f} % "
              f"(goal {cpu_goal} %), {wakeup_text}: {'within' if within else 'OVER'} the goal")
    return 0 if all_within else 1


if __name__ == "__main__":
    sys.exit(main())
