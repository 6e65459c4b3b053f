#!/usr/bin/env python3
"""A new user's first connection, end to end: the built app on an X server of its own (Xvfb) with fresh directories,
a subscription served from 127.0.0.1, the link pasted into the add-profile sheet, the profile active, a connection,
"Connected" once the core server reports a delay, and a disconnection. Driven with xdotool and xclip, observed
through the app's console (the provider observer prints every value the home page shows).

usage: first_connection_test.py <app binary> [screenshot folder]
With a screenshot folder, ZELNO_SHOTS_THEME ("light" or "dark") and ZELNO_SHOTS_SIZE ("1280x900" or "400x800") pick
the theme and the window size; the subscription then answers late and the core starts slowly, so that the waiting
views can be shot, and two more subscriptions are added for shots of the profile list and a tile's menu.
"""

import http.server
import os
import re
import sys
import threading
import time

from e2e_support import (Desktop, Failure, app_environment, finish, run_in_fresh_home, run_script,
                         start_app, wait_for, write_preferences)

APP = sys.argv[1]
SHOTS = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("ZELNO_SHOTS_DIR", "")
THEME = os.environ.get("ZELNO_SHOTS_THEME", "")
WIDTH, HEIGHT = (int(side) for side in os.environ.get("ZELNO_SHOTS_SIZE", "1280x900").split("x"))
# Where the second tile's menu button is: on the profiles page of a wide window (from the top left), and in the
# profiles sheet of a narrow one (from the bottom left).
TILE_MENU = (300, 200)
TILE_MENU_NARROW = (40, 300)


GIB = 1024 ** 3
# Per path: the profile's title, then upload, download, total and expiry (days from now) of its subscription.
SUBSCRIPTIONS = {
    "/sub": ("Local", GIB, 3 * GIB, 10 * GIB, 30),
    "/sub/backup": ("Backup", 2 * GIB, 7 * GIB, 10 * GIB, 4),
    "/sub/trial": ("Trial", 0, GIB // 2, 5 * GIB, -2),
}


class Subscription(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        title, upload, download, total, days = SUBSCRIPTIONS.get(self.path, SUBSCRIPTIONS["/sub"])
        if SHOTS and self.path == "/sub":
            # Late enough for a shot of the sheet while it adds the link.
            time.sleep(1.5)
        body = ("vless://0b8a8c6e-9f1d-4c2a-8e0f-000000000001@127.0.0.1:%d?security=tls&type=ws#%s%%20node\n"
                % (self.server.server_port, title)).encode()
        self.send_response(200)
        self.send_header("profile-title", title)
        self.send_header("subscription-userinfo", "upload=%d; download=%d; total=%d; expire=%d"
                         % (upload, download, total, int(time.time()) + days * 86400))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    run_in_fresh_home(run)


def run(home, processes):
    env = app_environment(home, processes)
    # Its one server is an HTTP server, no proxy: the simulated engine measures it.
    env["QUORVEL_CORE_ENGINE"] = "simulated"
    if SHOTS:
        env["QUORVEL_CORE_START_MS"] = "1500"

    # The subscription's one server is this HTTP server itself: the core's delay test reaches it.
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Subscription)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    link = "http://127.0.0.1:%d/sub" % server.server_port

    if THEME:
        write_preferences(home, {"theme_mode": THEME})

    app, console = start_app(APP, home, env, processes)
    try:
        drive(env, app, console, link, processes)
    except Failure:
        console.print_tail()
        raise


def drive(env, app, console, link, processes):
    desktop = Desktop(env, processes)
    x = desktop.x

    def shoot(name):
        if SHOTS:
            suffix = "-%s-%d" % (THEME or "default", WIDTH)
            desktop.shoot(os.path.join(SHOTS, name + suffix + ".png"), WIDTH, HEIGHT)

    def click(window, x_from_right, y_from_bottom):
        x("mousemove", "--window", window, str(WIDTH - x_from_right), str(HEIGHT - y_from_bottom), "click", "1")

    console.wait_for("the first frame", r"first frame\n")
    window = desktop.window(WIDTH, HEIGHT)

    # The intro: "Start" sits in the bottom right corner.
    time.sleep(0.5)
    shoot("intro")
    click(window, 80, 44)
    console.wait_for("the home page", r"connectButtonStateProvider : [^\n]*label: Tap to connect")
    time.sleep(0.5)
    shoot("home-no-profile")

    def open_add_sheet():
        """The app bar's "+"; the sheet's first button, "Clipboard", takes the keyboard."""
        x("mousemove", "--window", window, str(WIDTH - 26), "28", "click", "1")
        console.wait_for("the add-profile sheet", r"didAddProvider : addProfilePageNotifierProvider")

    def add_through_sheet(name):
        desktop.put_on_clipboard(link + ("" if name == "Local" else "/" + name.lower()))
        open_add_sheet()
        time.sleep(0.6)
        if name == "Local":
            shoot("add-profile-sheet")
        x("key", "--window", window, "space")
        console.wait_for("the sheet's waiting view", r"addProfileNotifierProvider : [^\n]*-> AsyncLoading\(")
        if name == "Local" and SHOTS:
            time.sleep(0.5)
            shoot("add-profile-adding")
        added = console.wait_for("a successful add",
                                 r"addProfileNotifierProvider : [^\n]*-> AsyncData\(value: true\)").end()
        console.wait_for("the new active profile",
                         r"activeProfileProvider : [^\n]*-> AsyncData\(value: ProfileEntity[^\n]*active: true, name: "
                         + name)
        # The sheet closes by itself; the next "+" must not reach it on its way out.
        console.wait_for("the sheet closed", r"didDisposeProvider : addProfilePageNotifierProvider", since=added)

    # The subscription's link on the clipboard, added from the sheet as a new user would: "+", then "Clipboard".
    add_through_sheet("Local")
    time.sleep(0.8)
    shoot("home-profile-added")
    if SHOTS:
        # Until the success toast has gone.
        time.sleep(3)

    # The connect button has the keyboard back: Space connects.
    x("key", "--window", window, "space")
    if SHOTS:
        console.wait_for("connecting", r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.connecting")
        time.sleep(0.6)
        shoot("home-connecting")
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
    time.sleep(0.8)
    shoot("home-disconnected")
    if SHOTS:
        # Two more subscriptions, then the profiles: a page on wide windows, a sheet on narrow ones, opened from the
        # active profile's tile; then the menu of the tile below it.
        add_through_sheet("Backup")
        add_through_sheet("Trial")
        time.sleep(3.5)
        content_centre = 256 + (WIDTH - 256) // 2 if WIDTH >= 600 else WIDTH // 2
        x("mousemove", "--window", window, str(content_centre), "88", "click", "1")
        time.sleep(0.8)
        shoot("profiles")
        x("mousemove", "--window", window, str(TILE_MENU[0] if WIDTH >= 600 else TILE_MENU_NARROW[0]),
          str(TILE_MENU[1] if WIDTH >= 600 else HEIGHT - TILE_MENU_NARROW[1]), "click", "1")
        time.sleep(0.8)
        shoot("profiles-menu")
        x("key", "--window", window, "Escape")
        time.sleep(0.3)
    # Nothing after the disconnection may have connected again.
    stray = re.search(r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.connecting",
                      console.text()[console.seen:])
    if stray:
        raise Failure("a connection started after the disconnection")
    finish(app, "connected, Connected shown after the delay test, disconnected")


if __name__ == "__main__":
    run_script(main)
