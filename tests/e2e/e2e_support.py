"""What the end-to-end scripts share: waiting, the app's console, a network of their own, an X server with fresh
directories for the app, and the keyboard, mouse and clipboard of that X server."""

import fcntl
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

# Only catches a hang: a sanitized app's first frame took over 30 s on a machine loaded to 20.
TIMEOUT = 60


class Failure(Exception):
    pass


def run_script(main):
    """Runs the script's `main`; a failure is reported in one line and ends the script with 1."""
    try:
        main()
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        sys.exit(1)


def finish(app, summary):
    """Passes with `summary` when the app still runs."""
    if app.poll() is not None:
        raise Failure("the app ended with %d" % app.returncode)
    print(summary)


def wait_for(what, check, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


class Console:
    """The app's standard output, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def text(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def position(self):
        """Where the output ends now: what follows happened later."""
        return len(self.text())

    def wait_for(self, what, pattern, timeout=TIMEOUT, since=None):
        """The first match of `pattern` after the previous match, or after the position `since`."""
        def check():
            match = re.compile(pattern).search(self.text(), self.seen if since is None else since)
            if match:
                self.seen = max(self.seen, match.end())
            return match
        return wait_for(what, check, timeout)

    def print_tail(self):
        """The provider changes and errors before a failure, for its report."""
        lines = [line for line in self.text().splitlines()
                 if "Provider :" in line or "[E" in line or "ERROR" in line or "first frame" in line]
        print("\n".join(lines[-40:]), file=sys.stderr)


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


def stop_all(processes):
    """Ends the processes this script started, the last started first."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def run_in_fresh_home(run):
    """Calls `run(home, processes)` in a network of its own where it can, with a fresh home folder; whatever it started
    and listed in `processes` ends with it."""
    isolate_network()
    bring_loopback_up()
    with tempfile.TemporaryDirectory(prefix="zelno-e2e-") as home:
        processes = []
        try:
            run(home, processes)
        finally:
            stop_all(processes)


def start_app(binary, home, env, processes):
    """The app, its output going to a console file in `home`."""
    console_path = os.path.join(home, "console.txt")
    with open(console_path, "w") as console_file:
        app = subprocess.Popen([binary], env=env, stdout=console_file, stderr=subprocess.STDOUT)
    processes.append(app)
    return app, Console(console_path)


def app_environment(home, processes):
    """An X server of its own (it picks a free display and writes its number to the pipe) and the environment of an app
    whose folders all lie in `home`."""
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
                "XDG_RUNTIME_DIR": runtime, "ZELNO_REPORT_FIRST_FRAME": "1",
                # The tests follow the provider lines, which only debug builds write unasked.
                "QT_LOGGING_RULES": "providers.debug=true",
                # The app sets the desktop's proxy in its usual mode: never the machine's own settings.
                "GSETTINGS_BACKEND": "memory"})
    return env


def write_preferences(home, values):
    """The app's preferences before its first start, as its settings would store them."""
    folder = os.path.join(home, "data", "ZelnoVPN")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "shared_preferences.json"), "w") as preferences:
        json.dump({"preferences_version": 1, **values}, preferences)


class Desktop:
    """The keyboard, mouse and clipboard of the app's X server."""

    def __init__(self, env, processes):
        self.env = env
        self.processes = processes

    def x(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True).stdout.strip()

    def window(self, width, height):
        """The app's window, placed in the top left corner at the given size and focused."""
        window = wait_for("the window", lambda: self.x("search", "--name", "^Zel VPN$").split("\n")[0])
        self.x("windowsize", "--sync", window, str(width), str(height))
        self.x("windowmove", "--sync", window, "0", "0")
        self.x("windowfocus", "--sync", window)
        return window

    def put_on_clipboard(self, text):
        """Stops the xclip serving the previous text first. xclip stays in the foreground and serves every request
        (the app may ask for the targets first) until it is stopped; it takes the selection some time after its input
        closed, so this returns only once the clipboard holds the text, else the app would read an empty one."""
        for process in self.processes:
            if process.args[0] == "xclip" and process.poll() is None:
                process.terminate()
                process.wait()
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=self.env, stdin=subprocess.PIPE,
                                text=True)
        self.processes.append(clip)
        clip.stdin.write(text)
        clip.stdin.close()
        wait_for("the link on the clipboard",
                 lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
                                        text=True).stdout == text)

    def shoot(self, path, width, height):
        # The screen, not the window: menus are windows of their own.
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % (width, height), "+repage", path],
                       env=self.env, check=True)
