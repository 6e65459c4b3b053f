#!/usr/bin/env python3
"""The app's resident peak along the whole path of a large profile that it accepts, as a user takes it: the built app
(its core loaded into its own process, the real engine as its child) on an X server of its own, the profile added from
the clipboard, connected with the keyboard, its servers listed on the proxies page and another one chosen there. Two
profiles, each within the bounds a profile may keep to: 240 outbounds whose names are 60,000 bytes each (14.4 MB), and
5,000 outbounds whose names are 3,000 bytes each (15.6 MB); each taken two ways: its text pasted, and a link to it
pasted, which the app downloads as a subscription from an HTTP server of this script's own on 127.0.0.1.

Each run is a fresh app in a fresh home, and the figure is its VmHWM (the resident high-water mark of the process, its
core inside it; the engine's own memory is not the app's) once the chosen server carries the traffic. Prints each run
and the medians against the goal. The app writes only the lines it writes for a user (the console at its usual level),
which is what the script follows: the observer's lines would cost memory of their own.

Run as root, it runs in a network of its own, so the app sets up its own core on the core's fixed loopback port.

usage: large_profile_bench.py <path to zelnovpn> [runs] [--cases NAME,...]
"""

import argparse
import http.server
import json
import os
import shutil
import socket
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import e2e_support  # noqa: E402

V2RAY = "/usr/bin/v2ray"
GOAL_MIB = 200.0
WIDTH, HEIGHT = 1280, 800
# Where to click on a wide window: the app bar's "+", the selected server's card under the connect button, and the
# proxies page's second tile.
ADD = (WIDTH - 26, 28)
SERVER_CARD = (768, 611)
SECOND_TILE = (720, 100)
# Per profile: how many outbounds and how long each name is.
PROFILES = {"240x60000": (240, 60_000), "5000x3000": (5000, 3000)}
WAYS = ("pasted", "subscription")


def profile_text(count, name_bytes):
    """`count` socks outbounds "Node <n>" whose server names are `name_bytes` bytes each: names no resolver knows, so
    the engine's delay tests fail at once."""
    outbounds = []
    for index in range(count):
        number = str(index)
        outbounds.append({"type": "socks", "tag": "Node " + number, "server": number + "h" * (name_bytes - len(number)),
                          "server_port": 1080, "version": "5", "username": "user-" + number})
    return json.dumps({"outbounds": outbounds}, separators=(",", ":"))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Subscription(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = self.server.body
        self.send_response(200)
        self.send_header("profile-title", "Large")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


def peak_mib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError("no VmHWM for the app")


def one_run(app, count, name_bytes, way):
    """The app's peak in MiB over adding, connecting, listing and choosing, and the seconds the path took."""
    text = profile_text(count, name_bytes)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Subscription)
    server.body = text.encode()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    processes = []
    try:
        with tempfile.TemporaryDirectory(prefix="zelno-large-") as home:
            try:
                environment = e2e_support.app_environment(home, processes)
                # As a user runs it: no observer lines.
                environment.pop("QT_LOGGING_RULES", None)
                environment.pop("QUORVEL_CORE_ENGINE", None)
                # The usual mixed port may be taken on a shared machine.
                # The core's log at "info" says when it started and which server it chose.
                e2e_support.write_preferences(home, {"intro_completed": True, "service-mode": "proxy",
                                                     "mixed-port": free_port(), "log-level": "info"})
                process, console = e2e_support.start_app(app, home, environment, processes)
                desktop = e2e_support.Desktop(environment, processes)
                console.wait_for("the first frame", r"first frame\n")
                window = desktop.window(WIDTH, HEIGHT)
                started = time.monotonic()

                def click(left, top):
                    desktop.x("mousemove", "--window", window, str(left), str(top), "click", "1")

                desktop.put_on_clipboard(text if way == "pasted" else f"http://127.0.0.1:{server.server_port}/sub")
                # The sheet's first button, "Clipboard", has the keyboard.
                click(*ADD)
                time.sleep(1.0)
                desktop.x("key", "--window", window, "space")
                console.wait_for("the profile added", r"successfully added profile", timeout=300)
                # The sheet closes and the connect button has the keyboard back.
                time.sleep(1.5)
                desktop.x("key", "--window", window, "space")
                console.wait_for("the engine started", r"core started with %d outbounds" % count, timeout=300)
                console.wait_for("the first delay test", r'url test of "Node 0" done', timeout=300)
                click(*SERVER_CARD)
                # The page lays out its tiles.
                time.sleep(5.0)
                click(*SECOND_TILE)
                chosen = console.wait_for("another server chosen", r"outbound selected: (Node \d+)", timeout=300)
                # The app tests the chosen server at once; the lists that follow reach the page.
                console.wait_for("the chosen server tested", r'url test of "%s" done' % chosen.group(1), timeout=300)
                time.sleep(3.0)
                if process.poll() is not None:
                    raise e2e_support.Failure(f"the app ended with {process.returncode}")
                return peak_mib(process.pid), time.monotonic() - started
            except e2e_support.Failure:
                console_tail(home)
                raise
            finally:
                # The app and its X server end before their home folder goes.
                e2e_support.stop_all(processes)
    finally:
        server.shutdown()


def console_tail(home):
    path = os.path.join(home, "console.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as console:
            lines = [line[:300] for line in console.read().splitlines()]
        print("\n".join(lines[-30:]), file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--cases", default=None,
                        help="which cases to run, such as 240x60000-pasted,5000x3000-subscription (all by default)")
    arguments = parser.parse_args()
    if not shutil.which(V2RAY):
        print("v2ray is not installed: the app's path needs its engine", file=sys.stderr)
        return 77
    e2e_support.isolate_network()
    e2e_support.bring_loopback_up()
    cases = [f"{profile}-{way}" for profile in PROFILES for way in WAYS]
    if arguments.cases:
        cases = arguments.cases.split(",")

    print(f"load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    medians = {}
    for case in cases:
        profile, way = case.rsplit("-", 1)
        count, name_bytes = PROFILES[profile]
        peaks = []
        for run in range(arguments.runs):
            peak, seconds = one_run(arguments.app, count, name_bytes, way)
            peaks.append(peak)
            print(f"{case} run {run + 1}: app peak {peak:.1f} MiB, path {seconds:.1f} s", flush=True)
        medians[case] = statistics.median(peaks)
    print(f"load average after: {os.getloadavg()[0]:.1f}")
    for case, median in medians.items():
        within = "within" if median < GOAL_MIB else "OVER"
        print(f"median of {arguments.runs}, {case}: app peak {median:.1f} MiB ({within} the goal of {GOAL_MIB:.0f})")
    return 0 if all(median < GOAL_MIB for median in medians.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
