#!/usr/bin/env python3
"""Kills during adds and updates leave nothing behind once the app starts again.

Starts the built app on the X server of DISPLAY in a temporary home, hands it subscription links from a server on
127.0.0.1 (a new link adds a profile, a known one updates it) and confirms each with Return (xdotool), and kill -9s it
at a random moment, N times. Then starts it once more and checks, at its first frame, that the configurations folder
holds exactly one file per profile row and that no temporary file is left in the data folder. Prints what the kills
left before that start and what the start left; ends with 1 when the start left anything.

usage: xvfb-run -a kill_check.py <path to zelnovpn> [kills] [--seed N]
"""

import argparse
import http.server
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

from startup_bench import app_environment, end, past_intro, wait_for_first_frame

LIMIT = 30.0
# Subscriptions the server knows; a link seen before updates its profile.
SUBSCRIPTIONS = 8
LINES = 2000
# The files of a sound data folder besides the configurations.
KNOWN_FILES = {"db.sqlite", "shared_preferences.json", "app.log", "box.log"}


class Subscription(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        number = self.path.rsplit("/", 1)[-1]
        # Answers late now and then, so that kills also meet downloads under way.
        time.sleep(random.uniform(0.0, 0.2))
        body = "\n".join(
            f"vless://{index:08x}-0000-4000-8000-{int(number):012x}@10.0.{index // 250}.{index % 250 + 1}:443"
            f"?security=tls&sni=node{index}.example#Node%20{number}-{index}-{random.randrange(1000)}"
            for index in range(LINES)).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("profile-title", f"Kill {number}")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            # The app was killed while it read.
            pass

    def log_message(self, *arguments):
        pass


def xdotool(environment, *arguments):
    return subprocess.run(["xdotool", *arguments], env=environment, capture_output=True, text=True,
                          timeout=LIMIT).stdout.strip()


def confirm(environment):
    """Presses Return in the app's window: a handed-over link asks first, with its answer yes by default."""
    window = xdotool(environment, "search", "--name", "^Zel VPN$").split("\n")[0]
    if window:
        xdotool(environment, "windowfocus", "--sync", window)
        xdotool(environment, "key", "Return")


def own_child(process):
    """True when `process` is still this script's own, running child: the only pid this script ever signals."""
    if process.poll() is not None:
        return False
    try:
        with open(f"/proc/{process.pid}/stat", encoding="ascii") as stat:
            parent = int(stat.read().rsplit(")", 1)[1].split()[1])
    except OSError:
        return False
    return parent == os.getpid()


def profile_ids(store):
    """The rows' ids; right after a kill the journal a write left is not replayed, and the file is read as it is."""
    path = os.path.join(store, "db.sqlite")
    for options in ("mode=ro", "mode=ro&immutable=1"):
        try:
            with sqlite3.connect(f"file:{path}?{options}", uri=True) as database:
                return {row[0] for row in database.execute("SELECT id FROM profile_entries")}
        except sqlite3.Error:
            continue
    raise RuntimeError("the database cannot be read")


def leftovers(store):
    """The temporary files of the data folder, the configurations without a row and the rows without one."""
    configs = os.path.join(store, "configs")
    names = set(os.listdir(configs)) if os.path.isdir(configs) else set()
    ids = profile_ids(store)
    # "<id>.json" is a configuration; anything else there was written on the way to one.
    configurations = {name[:-len(".json")] for name in names if name.endswith(".json") and name.count(".") == 1}
    temporary = sorted(names - {identifier + ".json" for identifier in configurations})
    temporary += sorted(name for name in os.listdir(store)
                        if os.path.isfile(os.path.join(store, name)) and name not in KNOWN_FILES)
    return temporary, sorted(configurations - ids), sorted(ids - configurations)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("app")
    parser.add_argument("kills", nargs="?", type=int, default=30)
    parser.add_argument("--seed", type=int, default=None)
    arguments = parser.parse_args()
    seed = arguments.seed if arguments.seed is not None else random.randrange(1 << 30)
    random.seed(seed)
    print(f"seed {seed}; load average before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Subscription)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    began = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="zelno-kill-check-") as home:
        store = past_intro(home)
        environment = app_environment(home)
        environment.update({"QT_QPA_PLATFORM": "xcb", "QUORVEL_CORE_ENGINE": "simulated"})
        left_temporary = left_orphans = 0
        for kill in range(arguments.kills):
            app = subprocess.Popen([arguments.app], env=environment, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
            handing = []
            try:
                wait_for_first_frame(app, time.monotonic(), LIMIT)
                for _ in range(random.randint(1, 3)):
                    link = f"zelno://import/http://127.0.0.1:{port}/sub/{random.randrange(SUBSCRIPTIONS)}"
                    handing.append(subprocess.Popen([arguments.app, link], env=environment,
                                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                    time.sleep(random.uniform(0.3, 0.6))
                    confirm(environment)
                    time.sleep(random.uniform(0.0, 0.5))
                time.sleep(random.uniform(0.0, 0.8))
                if not own_child(app):
                    raise RuntimeError(f"the app ended before kill {kill + 1} (exit code {app.wait()})")
                os.kill(app.pid, signal.SIGKILL)
                app.wait()
                # Each start clears what the kill before it left: counted here, before the next start.
                temporary, orphans, _ = leftovers(store)
                left_temporary += bool(temporary)
                left_orphans += bool(orphans)
            finally:
                # A start that found no app to hand its link to runs as the app itself: it goes the same way.
                for process in [app] + handing:
                    try:
                        process.wait(timeout=2)
                    except subprocess.TimeoutExpired:
                        if own_child(process):
                            process.kill()
                        process.wait()
        print(f"after {arguments.kills} kills: {len(profile_ids(store))} profiles; {left_temporary} kills left a temporary file, "
              f"{left_orphans} a configuration without a row")

        app = subprocess.Popen([arguments.app], env=environment, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            wait_for_first_frame(app, time.monotonic(), LIMIT)
            temporary, orphans, missing = leftovers(store)
        finally:
            if own_child(app):
                end(app)
            else:
                app.wait()
    server.shutdown()
    print(f"after a start: {len(temporary)} temporary files {temporary}, {len(orphans)} configurations without a "
          f"row {orphans}, {len(missing)} rows without a configuration {missing}")
    print(f"took {time.monotonic() - began:.1f} s")
    return 1 if temporary or orphans else 0


if __name__ == "__main__":
    sys.exit(main())
