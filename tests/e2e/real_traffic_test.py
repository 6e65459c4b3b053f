#!/usr/bin/env python3
"""Traffic through the real engine, end to end: a v2ray server on 127.0.0.1 (shadowsocks and vmess, each handing all it
carries to an HTTP server of the script's own), a subscription listing both and a hysteria2 server the engine cannot
serve, the link pasted into the add-profile sheet, a connection with the app's own engine, "Connected" once the core's
first delay test passed, and a page of a host no resolver knows fetched through the app's mixed port, once as a SOCKS5
client, once as an HTTP proxy client and once through an HTTP tunnel (CONNECT). Then the engine is killed under the
connected app: the failure must be shown and the button must offer to connect within 2 s, and connecting again must
carry traffic. Then the vmess server is chosen on the proxies page and carries the next requests, and a disconnection
closes the port and leaves no engine process. Fails when the bytes do not come back, or come back through the wrong
server.

usage: real_traffic_test.py <app binary> [screenshot folder]
With a screenshot folder it writes the pictures of the README there: home-connected.png, profiles.png and proxies.png.
Exits with 77 (skipped) when v2ray is not installed.
"""

import base64
import http.server
import json
import os
import re
import secrets
import signal
import socket
import subprocess
import sys
import threading
import time

from e2e_support import (Desktop, Failure, app_environment, finish, run_in_fresh_home, run_script,
                         start_app, wait_for, write_preferences)

APP = sys.argv[1]
SHOTS = sys.argv[2] if len(sys.argv) > 2 else os.environ.get("ZELNO_SHOTS_DIR", "")
V2RAY = "/usr/bin/v2ray"
SKIPPED = 77
WIDTH, HEIGHT = 1280, 800
DEFAULT_MIXED_PORT = 12334
# The longest a killed engine may go unnoticed, in seconds.
KILL_NOTICE = 2
GIB = 1024 ** 3
# Throwaway credentials of the loopback servers.
PASSWORD = "loopback-test-password"
USER_ID = "b831381d-6324-4d53-ad4f-8cda48b30811"
# What the target page says: only this script's servers know it.
BODY = ("carried through the engine " + secrets.token_hex(8)).encode()
# A name no resolver knows: only the servers' way out reaches it.
TARGET_HOST = "target.test"
# Where to click on a wide window: the rail's first two entries, the home page's connect button and the selected
# server's card under it, and on the proxies page its back button, the test-all button and the third tile: sorted by
# delay, the vmess server comes last while it is the only one not yet tested.
RAIL_HOME = (72, 42)
RAIL_PROFILES = (77, 100)
CONNECT_BUTTON = (768, 323)
BACK = (279, 33)
SERVER_CARD = (768, 611)
TEST_ALL = (1236, 756)
VMESS_TILE = (1050, 100)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Loopback(http.server.BaseHTTPRequestHandler):
    """The subscription, or a stand-in for the internet behind one of the servers: every request that server carries,
    whatever host it names, comes here, so the default connection-test URL answers too."""

    def do_GET(self):
        if self.server.subscription:
            body = self.server.subscription
        elif self.path == "/target":
            body = BODY + b" via " + self.server.via.encode()
        else:
            self.send_response(204)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("profile-title", "Loopback")
        self.send_header("subscription-userinfo", "upload=%d; download=%d; total=%d; expire=%d"
                         % (GIB, 3 * GIB, 50 * GIB, int(time.time()) + 30 * 86400))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_HEAD(self):
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def serve(subscription=b"", via=""):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Loopback)
    server.subscription = subscription
    server.via = via
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def subscription(ss_port, vmess_port):
    ss = base64.urlsafe_b64encode(("aes-128-gcm:" + PASSWORD).encode()).decode().rstrip("=")
    vmess = base64.b64encode(json.dumps({"v": "2", "ps": "vmess-loopback", "add": "127.0.0.1", "port": str(vmess_port),
                                         "id": USER_ID, "aid": "0", "scy": "auto", "net": "tcp", "type": "none",
                                         "tls": ""}).encode()).decode()
    return "\n".join([
        "ss://%s@127.0.0.1:%d#ss-loopback" % (ss, ss_port),
        "vmess://" + vmess,
        "hysteria2://%s@127.0.0.1:%d?sni=proxy.test#hysteria2-loopback" % (PASSWORD, free_port()),
    ]).encode()


def start_server(ss_port, vmess_port, ss_exit, vmess_exit, processes):
    """The v2ray server: each inbound hands what it carries to an HTTP server of its own."""
    config = {
        "log": {"loglevel": "warning"},
        "inbounds": [
            {"tag": "ss", "listen": "127.0.0.1", "port": ss_port, "protocol": "shadowsocks",
             "settings": {"method": "aes-128-gcm", "password": PASSWORD, "network": "tcp,udp"}},
            {"tag": "vmess", "listen": "127.0.0.1", "port": vmess_port, "protocol": "vmess",
             "settings": {"clients": [{"id": USER_ID, "alterId": 0}]}},
        ],
        "outbounds": [{"tag": tag, "protocol": "freedom", "settings": {"redirect": "127.0.0.1:%d" % port}}
                      for tag, port in (("ss", ss_exit), ("vmess", vmess_exit))],
        "routing": {"rules": [{"type": "field", "inboundTag": [tag], "outboundTag": tag} for tag in ("ss", "vmess")]},
    }
    server = subprocess.Popen([V2RAY, "-config", "stdin:"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, text=True)
    processes.append(server)
    server.stdin.write(json.dumps(config))
    server.stdin.close()
    for port in (ss_port, vmess_port):
        wait_for("the v2ray server on port %d" % port, lambda: listening(port))


def listening(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def read_answer(connection):
    answer = b""
    while chunk := connection.recv(65536):
        answer += chunk
    return answer


def fetch_through_socks(proxy_port):
    """GET the target through a SOCKS5 proxy, its host named to the proxy, as curl --socks5-hostname does."""
    with socket.create_connection(("127.0.0.1", proxy_port), timeout=10) as connection:
        connection.sendall(b"\x05\x01\x00")
        if connection.recv(2) != b"\x05\x00":
            raise Failure("the mixed port did not take a SOCKS5 client without authentication")
        host = TARGET_HOST.encode()
        connection.sendall(b"\x05\x01\x00\x03" + bytes([len(host)]) + host + (80).to_bytes(2, "big"))
        reply = connection.recv(10)
        if len(reply) < 2 or reply[1] != 0:
            raise Failure("the SOCKS5 connect through the mixed port was refused: %r" % reply)
        connection.sendall(b"GET /target HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % host)
        return read_answer(connection)


def fetch_through_http_proxy(proxy_port):
    with socket.create_connection(("127.0.0.1", proxy_port), timeout=10) as connection:
        connection.sendall(b"GET http://%s/target HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n"
                           % (TARGET_HOST.encode(), TARGET_HOST.encode()))
        return read_answer(connection)


def fetch_through_http_tunnel(proxy_port):
    """GET the target through a tunnel an HTTP proxy opened, as a browser's HTTPS goes."""
    with socket.create_connection(("127.0.0.1", proxy_port), timeout=10) as connection:
        host = TARGET_HOST.encode()
        connection.sendall(b"CONNECT %s:80 HTTP/1.1\r\nHost: %s:80\r\n\r\n" % (host, host))
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = connection.recv(1)
            if not chunk:
                break
            answer += chunk
        if not re.match(rb"HTTP/1\.[01] 200", answer):
            raise Failure("the mixed port did not open a tunnel: %r" % answer)
        connection.sendall(b"GET /target HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % host)
        return read_answer(connection)


def check_fetch(how, fetch, proxy_port, via):
    try:
        answer = fetch(proxy_port)
    except OSError as error:
        raise Failure("%s through the mixed port failed: %s" % (how, error))
    expected = BODY + b" via " + via.encode()
    if not re.match(rb"HTTP/1\.[01] 200 ", answer) or not answer.endswith(b"\r\n\r\n" + expected):
        raise Failure("%s through the mixed port did not return the page through %s: %r" % (how, via, answer[:200]))


def carried_through(proxy_port, via):
    try:
        check_fetch("a SOCKS5 request", fetch_through_socks, proxy_port, via)
        return True
    except Failure:
        return False


def engine_children(app):
    """The pids of v2ray processes the app started."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/comm" % entry) as comm:
                name = comm.read().strip()
        except OSError:
            continue
        if int(fields[1]) == app.pid and name == "v2ray":
            found.append(int(entry))
    return found


def survive_engine_kill(desktop, window, app, console, mixed_port):
    """The engine killed under the connected app: the failure shown and the button offering to connect within
    KILL_NOTICE seconds, then a second connect carries traffic again."""
    before = console.position()
    engines = engine_children(app)
    if len(engines) != 1:
        raise Failure("connected without exactly one engine process: %s" % engines)
    os.kill(engines[0], signal.SIGKILL)
    killed = time.monotonic()
    console.wait_for("the lost connection shown", r"dialog: [^\n]*engine was ended by signal 9", since=before)
    console.wait_for("disconnected after the kill",
                     r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.disconnected\(connectionFailure: ",
                     since=before)
    console.wait_for("the button offering to connect", r"connectButtonStateProvider : [^\n]*label: Tap to connect",
                     since=before)
    noticed = time.monotonic() - killed
    print("the killed engine was shown after %.2f s" % noticed)
    if noticed > KILL_NOTICE:
        raise Failure("the killed engine was shown after %.2f s, more than %d s" % (noticed, KILL_NOTICE))
    wait_for("the killed engine reaped", lambda: engines[0] not in engine_children(app), timeout=5)

    # The alert closed, the button has the keyboard back: Space connects again.
    again = console.position()
    desktop.x("key", "--window", window, "Escape")
    time.sleep(0.5)
    desktop.x("key", "--window", window, "space")
    console.wait_for("connected again",
                     r"connectButtonStateProvider : [^\n]*-> ConnectButtonState\([^\n]*label: Connected,", since=again)
    check_fetch("a SOCKS5 request after the reconnect", fetch_through_socks, mixed_port, "ss")


def main():
    if not os.access(V2RAY, os.X_OK):
        print("SKIPPED: %s is not installed (./scripts/install-deps installs Debian's v2ray package)" % V2RAY)
        sys.exit(SKIPPED)
    run_in_fresh_home(run)


def run(home, processes):
    env = app_environment(home, processes)
    # The app's own engine, as a user gets it.
    env.pop("QUORVEL_CORE_ENGINE", None)
    env["ZELNO_REPORT_DIALOGS"] = "1"
    # In a network of its own the default port is free; on a shared loopback another app may hold it.
    mixed_port = DEFAULT_MIXED_PORT if os.environ.get("ZELNO_E2E_ISOLATED") else free_port()
    preferences = {"service-mode": "proxy"}
    if mixed_port != DEFAULT_MIXED_PORT:
        preferences["mixed-port"] = mixed_port
    write_preferences(home, preferences)

    ss_port, vmess_port = free_port(), free_port()
    start_server(ss_port, vmess_port, serve(via="ss").server_port, serve(via="vmess").server_port, processes)
    subscriptions = serve(subscription=subscription(ss_port, vmess_port))

    app, console = start_app(APP, home, env, processes)
    try:
        drive(Desktop(env, processes), app, console, "http://127.0.0.1:%d/sub" % subscriptions.server_port,
              mixed_port)
    except Failure:
        console.print_tail()
        raise


def drive(desktop, app, console, link, mixed_port):
    x = desktop.x

    def shoot(name):
        if SHOTS:
            desktop.shoot(os.path.join(SHOTS, name + ".png"), WIDTH, HEIGHT)

    def click(left, top):
        x("mousemove", "--window", window, str(left), str(top), "click", "1")

    console.wait_for("the first frame", r"first frame\n")
    window = desktop.window(WIDTH, HEIGHT)
    # The intro: "Start" sits in the bottom right corner.
    time.sleep(0.5)
    click(WIDTH - 80, HEIGHT - 44)
    console.wait_for("the home page", r"connectButtonStateProvider : [^\n]*label: Tap to connect")

    # The subscription's link on the clipboard, added from the sheet: "+", then "Clipboard".
    desktop.put_on_clipboard(link)
    click(WIDTH - 26, 28)
    console.wait_for("the add-profile sheet", r"didAddProvider : addProfilePageNotifierProvider")
    time.sleep(0.6)
    x("key", "--window", window, "space")
    added = console.wait_for("a successful add", r"addProfileNotifierProvider : [^\n]*-> AsyncData\(value: true\)").end()
    console.wait_for("the sheet closed", r"didDisposeProvider : addProfilePageNotifierProvider", since=added)
    # Until the success toast has gone.
    time.sleep(3.5 if SHOTS else 0.8)

    # The connect button has the keyboard back: Space connects, and the core's first delay test says it works.
    x("key", "--window", window, "space")
    console.wait_for("connected", r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.connected")
    console.wait_for("the button after the first delay test",
                     r"connectButtonStateProvider : [^\n]*-> ConnectButtonState\([^\n]*label: Connected,")
    console.wait_for("the unsupported server's reason in the log",
                     r'outbound "hysteria2-loopback" is left out: protocol hysteria2 is not supported by the engine',
                     since=0)
    if len(engine_children(app)) != 1:
        raise Failure("connected without exactly one engine process: %s" % engine_children(app))
    check_fetch("a SOCKS5 request", fetch_through_socks, mixed_port, "ss")
    check_fetch("an HTTP proxy request", fetch_through_http_proxy, mixed_port, "ss")
    check_fetch("a request through an HTTP tunnel", fetch_through_http_tunnel, mixed_port, "ss")
    time.sleep(1.5)
    shoot("home-connected")
    survive_engine_kill(desktop, window, app, console, mixed_port)

    # The proxies page from the selected server's card: the other server chosen, then every server tested.
    click(*SERVER_CARD)
    console.wait_for("the proxies page", r"didAddProvider : proxiesOverviewNotifierProvider")
    time.sleep(0.5)
    click(*VMESS_TILE)
    wait_for("the next request through the other server", lambda: carried_through(mixed_port, "vmess"), timeout=10)
    check_fetch("an HTTP proxy request", fetch_through_http_proxy, mixed_port, "vmess")
    click(*TEST_ALL)
    time.sleep(2)
    shoot("proxies")
    click(*BACK)

    click(*RAIL_PROFILES)
    console.wait_for("the profiles page", r"didAddProvider : profilesNotifierProvider")
    time.sleep(1)
    shoot("profiles")

    # Home again, where the button disconnects: the port closes and the engine is gone.
    click(*RAIL_HOME)
    # The page fades in: a click before it is shown would reach the profiles page.
    time.sleep(1.5)
    click(*CONNECT_BUTTON)
    console.wait_for("disconnected", r"connectionNotifierProvider : [^\n]*-> AsyncData\(value: ConnectionStatus.disconnected")
    wait_for("the mixed port closed", lambda: not listening(mixed_port), timeout=5)
    wait_for("no engine process left", lambda: not engine_children(app), timeout=5)
    finish(app, "traffic through the engine as SOCKS5 and HTTP proxy, disconnected, no engine left")


if __name__ == "__main__":
    run_script(main)
