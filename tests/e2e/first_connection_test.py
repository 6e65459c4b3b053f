#!/usr/bin/env python3
"""A new user's first connection, end to end: the built app on an X server of its own (Xvfb) with fresh directories,
a subscription served from 127.0.0.1, the link pasted into the add-profile sheet, the profile active, a connection,
"Connected" once the stand-in core reports a delay, and a disconnection. Driven with xdotool and xclip, observed
through the app's console (the provider observer prints every value the home page shows).

usage: first_connection_test.py <app binary> [screenshot folder]
With a screenshot folder, ZELNO_SHOTS_THEME ("light" or "dark") and ZELNO_SHOTS_SIZE ("1280x900" or "400x800") pick
the theme and the window size, and the add-profile sheet and the profile list are shot too.
"""

import fcntl
import http.server
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

APP = sys.argv[1]
SHOTS = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("ZELNO_SHOTS_DIR", "")
THEME = os.environ.get("ZELNO_SHOTS_THEME", "")
WIDTH, HEIGHT = (int(side) for side in os.environ.get("ZELNO_SHOTS_SIZE", "1280x900").split("x"))
TIMEOUT = 30


class Failure(Exception):
    pass


def wait_for(what, check, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


class Subscription(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = ("vless://0b8a8c6e-9f1d-4c2a-8e0f-000000000001@127.0.0.1:%d?security=tls&type=ws#Local%%20node\n"
                % self.server.server_port).encode()
        self.send_response(200)
        self.send_header("profile-title", "Local")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Console:
    """The app's standard output, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def text(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_for(self, what, pattern, timeout=TIMEOUT):
        """The first match of `pattern` after the previous match."""
        def check():
            match = re.compile(pattern).search(self.text(), self.seen)
            if match:
                self.seen = match.end()
            return match
        return wait_for(what, check, timeout)


def button_state(match_text):
    return re.search(r"label: ([^,]*), enabled: (true|false)", match_text).groups()


def isolate_network():
    """Runs this script again in a network namespace of its own, where only its loopback exists: the app's core listens
    on a fixed loopback port, and an app started by someone else on this machine would otherwise answer in its place.
    Needs root and unshare; without them the test runs on the shared loopback."""
    if os.environ.get("ZELNO_E2E_ISOLATED") or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    env = dict(os.environ, ZELNO_E2E_ISOLATED="1")
    os.execvpe("unshare", ["unshare", "--net", "--", sys.executable, *sys.argv], env)


def bring_loopback_up():
    if not os.environ.get("ZELNO_E2E_ISOLATED"):
        return
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        flags = struct.unpack("16sh", fcntl.ioctl(control, siocgifflags, struct.pack("16sh", b"lo", 0)))[1]
        fcntl.ioctl(control, siocsifflags, struct.pack("16sh", b"lo", flags | iff_up))


def main():
    isolate_network()
    bring_loopback_up()
    with tempfile.TemporaryDirectory(prefix="zelno-e2e-") as home:
        processes = []
        try:
            run(home, processes)
        finally:
            for process in reversed(processes):
                if process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(5)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()


def run(home, processes):
    # The X server picks a free display and writes its number to the pipe.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=[write_end], stderr=subprocess.DEVNULL)
    processes.append(xvfb)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = ":" + pipe.readline().strip()
    env = dict(os.environ)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": home,
                "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_RUNTIME_DIR": runtime, "ZELNO_REPORT_FIRST_FRAME": "1"})

    # The subscription's one server is this HTTP server itself: the core's delay test reaches it.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Subscription)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    link = "http://127.0.0.1:%d/sub" % server.server_port

    if THEME:
        folder = os.path.join(home, "data", "ZelnoVPN")
        os.makedirs(folder)
        with open(os.path.join(folder, "shared_preferences.json"), "w") as preferences:
            preferences.write('{"preferences_version":1,"theme_mode":"%s"}' % THEME)

    console_path = os.path.join(home, "console.txt")
    with open(console_path, "w") as console_file:
        app = subprocess.Popen([APP], env=env, stdout=console_file, stderr=subprocess.STDOUT)
    processes.append(app)
    console = Console(console_path)
    try:
        drive(env, app, console, link, processes)
    except Failure:
        lines = [line for line in console.text().splitlines()
                 if "Provider :" in line or "[E" in line or "ERROR" in line or "first frame" in line]
        print("\n".join(lines[-40:]), file=sys.stderr)
        raise


def drive(env, app, console, link, processes):

    def x(*args):
        return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True, text=True).stdout.strip()

    def shoot(name):
        if SHOTS:
            suffix = "-%s-%d" % (THEME or "default", WIDTH)
            subprocess.run(["import", "-window", window, os.path.join(SHOTS, name + suffix + ".png")], env=env,
                           check=True)

    def click(window, x_from_right, y_from_bottom):
        x("mousemove", "--window", window, str(WIDTH - x_from_right), str(HEIGHT - y_from_bottom), "click", "1")

    console.wait_for("the first frame", r"first frame\n")
    window = wait_for("the window", lambda: x("search", "--name", "^Zel VPN$").split("\n")[0])
    x("windowsize", "--sync", window, str(WIDTH), str(HEIGHT))
    x("windowmove", "--sync", window, "0", "0")
    x("windowfocus", "--sync", window)

    # The intro: "Start" sits in the bottom right corner.
    time.sleep(0.5)
    shoot("intro")
    click(window, 80, 44)
    console.wait_for("the home page", r"connectButtonStateProvider : [^\n]*label: Tap to connect")
    time.sleep(0.5)
    shoot("home-no-profile")

    # The subscription's link on the clipboard, pasted into the app: the add-profile sheet adds it. xclip stays in
    # the foreground and serves every request (the app may ask for the targets first) until it is stopped.
    clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=env, stdin=subprocess.PIPE,
                            text=True)
    processes.append(clip)
    clip.stdin.write(link)
    clip.stdin.close()
    # xclip takes the selection some time after its input closed: paste only once the clipboard holds the link,
    # else the app reads an empty clipboard and adds empty text.
    wait_for("the link on the clipboard",
             lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env, capture_output=True,
                                    text=True).stdout == link)
    x("key", "--window", window, "ctrl+v")
    console.wait_for("the sheet's waiting view", r"addProfileNotifierProvider : [^\n]*-> AsyncLoading\(")
    console.wait_for("a successful add", r"addProfileNotifierProvider : [^\n]*-> AsyncData\(value: true\)")
    console.wait_for("the new active profile", r"activeProfileProvider : [^\n]*-> AsyncData\(value: ProfileEntity[^\n]*active: true, name: Local")
    time.sleep(0.8)
    shoot("home-disconnected")

    # The connect button has the keyboard: Space connects.
    x("key", "--window", window, "space")
    console.wait_for("connected", r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.connected")
    # Untested, the button still looks like connecting; the delay under it (next in the tab order) tests it.
    console.wait_for("the untested button", r"connectButtonStateProvider : [^\n]*-> [^\n]*label: Connecting\.\.\., enabled: true")
    time.sleep(0.5)
    shoot("home-connected-untested")
    x("key", "--window", window, "Tab", "space")
    console.wait_for("the button after the delay test",
                             r"connectButtonStateProvider : [^\n]*-> ConnectButtonState\([^\n]*label: Connected,")
    time.sleep(0.8)
    shoot("home-connected")

    # Back to the button: Space disconnects.
    x("key", "--window", window, "shift+Tab", "space")
    console.wait_for("disconnected", r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.disconnected")
    console.wait_for("the button again", r"connectButtonStateProvider : [^\n]*label: Tap to connect")
    if SHOTS:
        # The add-profile sheet from the app bar's "+", then the profiles: a page on wide windows, a sheet on narrow.
        x("mousemove", "--window", window, str(WIDTH - 26), "28", "click", "1")
        time.sleep(0.8)
        shoot("add-profile-sheet")
        x("key", "--window", window, "Escape")
        time.sleep(0.5)
        content_centre = 256 + (WIDTH - 256) // 2 if WIDTH >= 600 else WIDTH // 2
        x("mousemove", "--window", window, str(content_centre), "88", "click", "1")
        time.sleep(0.8)
        shoot("profiles")
        x("key", "--window", window, "Escape")
        time.sleep(0.5)
    # Nothing after the disconnection may have connected again.
    stray = re.search(r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.connecting",
                      console.text()[console.seen:])
    if stray:
        raise Failure("a connection started after the disconnection")
    if app.poll() is not None:
        raise Failure("the app ended with %d" % app.returncode)
    print("connected, Connected shown after the delay test, disconnected")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)
