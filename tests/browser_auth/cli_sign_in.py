"""The browser sign-in from a terminal: `nimbradock invoke start_browser_google_auth` opens the
sign-in address through the desktop's opener (here a stand-in browser named by $BROWSER that
only writes the address, its command line and its environment down), and this script plays the
browser: it loads the page (checking that its policy allows exactly the page's inline scripts, by
their SHA-256, and that neither the state nor the cookie it came with was on the opener's command
line or in its environment), sees requests without the launch code, the cookie, the right origin
or a JSON type refused, posts the tokens back,
and checks what the command prints, all while clients drip bytes at both listeners. A second
run is cancelled from the page.

Usage: cli_sign_in.py PROGRAM... invoke [INVOKE_OPTIONS...]
  e.g. cli_sign_in.py build/linux/src/main/nimbradock invoke --desktop sim:scenarios/demo.json
       cli_sign_in.py wine build/windows/src/main/nimbradock.exe invoke
"""

import base64
import hashlib
import html
import http.client
import json
import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

# The first Wine program of a run also starts the Wine services: allow for that.
OPEN_TIMEOUT_S = 120
EXIT_TIMEOUT_S = 30

CONFIG = {
    "apiKey": "test-api-key",
    "authDomain": "nimbradock-test.firebaseapp.com",
    "projectId": "nimbradock-test",
    "storageBucket": "nimbradock-test.appspot.com",
    "messagingSenderId": "1234567890",
    "appId": "1:1234567890:web:abcdef",
}


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


class SignInRun:
    """One `invoke start_browser_google_auth` with a stand-in browser."""

    def __init__(self, program, work):
        self.address_file = os.path.join(work, "opened-address")
        browser = os.path.join(work, "browser.sh")
        with open(browser, "w") as script:
            script.write('#!/bin/sh\nenv > "$NIMBRADOCK_TEST_ADDRESS_FILE.environment"\n'
                         'cat /proc/$PPID/cmdline > "$NIMBRADOCK_TEST_ADDRESS_FILE.opener" 2>/dev/null\n'
                         'printf "%s\\n" "$@" >> "$NIMBRADOCK_TEST_ADDRESS_FILE"\n')
        os.chmod(browser, 0o755)
        empty = os.path.join(work, "empty")
        os.makedirs(empty, exist_ok=True)
        env = dict(os.environ)
        env.update({
            "BROWSER": browser,
            "NIMBRADOCK_TEST_ADDRESS_FILE": self.address_file,
            # No desktop's URL handlers: xdg-open falls back to $BROWSER.
            "XDG_DATA_HOME": empty, "XDG_CONFIG_HOME": empty, "XDG_DATA_DIRS": empty,
            "XDG_CONFIG_DIRS": empty,
        })
        for variable in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
            env.pop(variable, None)
        args = json.dumps({"config": CONFIG}, separators=(",", ":"))
        self.cookie = None  # once the page is loaded, "nimbradock_sign_in=..."
        self.state = None  # once the page is loaded, the state it carries
        self.process = subprocess.Popen(
            program + ["start_browser_google_auth", args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.port, self.code = self._wait_for_address()

    def _wait_for_address(self):
        deadline = time.monotonic() + OPEN_TIMEOUT_S
        while time.monotonic() < deadline:
            if os.path.exists(self.address_file):
                with open(self.address_file) as opened:
                    address = opened.readline().strip()
                match = re.fullmatch(r"http://localhost:(\d+)/\?code=([0-9a-f]{32})", address)
                expect(match, f"unexpected sign-in address {address!r}")
                return int(match.group(1)), match.group(2)
            if self.process.poll() is not None:
                out, err = self.process.communicate()
                fail(f"the command ended before opening the browser ({self.process.returncode}): {err.decode()}")
            time.sleep(0.05)
        self.process.kill()
        fail("the browser was not opened")

    def request(self, method, path, body=None, host=None, headers=None, with_cookie=True):
        """Status, headers and text of one request; the cookie of the loaded page goes along."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        sent = {"Host": host or f"localhost:{self.port}"}
        if with_cookie and self.cookie:
            sent["Cookie"] = self.cookie
        data = None
        if body is not None:
            data = json.dumps(body).encode()
            sent["Content-Type"] = "application/json"
        sent.update(headers or {})
        connection.request(method, path, body=data, headers=sent)
        answer = connection.getresponse()
        result = answer.status, answer.headers, answer.read().decode()
        connection.close()
        return result

    def load_page(self):
        """Loads the page as the browser does and keeps the state in it and the cookie that comes
        with it."""
        status, headers, page = self.request("GET", f"/?code={self.code}")
        expect(status == 200 and headers["Content-Type"] == "text/html; charset=utf-8",
               f"page answered {status} {headers['Content-Type']}")
        cookie = headers["Set-Cookie"] or ""
        expect(re.fullmatch(r"nimbradock_sign_in=[0-9a-f]{32}; Path=/; Max-Age=300; HttpOnly; SameSite=Strict",
                            cookie), f"the page came with the cookie {cookie!r}")
        self.cookie = cookie.split(";")[0]
        state = re.search(r'data-state="([0-9a-f]{32})"', page)
        expect(state, "the page does not carry a state")
        self.state = state.group(1)
        return headers, page

    def opener_texts(self):
        """What every user of the machine could read: the command lines of the opener and of the
        browser it started, and the browser's environment."""
        texts = {}
        for name, suffix in (("browser command line", ""), ("opener command line", ".opener"),
                             ("browser environment", ".environment")):
            if os.path.exists(self.address_file + suffix):
                with open(self.address_file + suffix, "rb") as f:
                    texts[name] = f.read().decode(errors="replace")
        return texts

    def finish(self):
        try:
            out, err = self.process.communicate(timeout=EXIT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the command did not end")
        return self.process.returncode, out.decode().strip(), err.decode().strip()


class Dripper(threading.Thread):
    """Sends a request head one byte every 100 ms and never ends it; notes whether the server
    closed the connection before `last_step` was set (the attempt closes it once it ends)."""

    def __init__(self, family, address, port, last_step):
        super().__init__(daemon=True)
        self.last_step = last_step
        self.closed_before_flow = False
        self.stopping = threading.Event()
        self.connection = socket.socket(family, socket.SOCK_STREAM)
        self.connection.connect((address, port))
        self.request = f"GET / HTTP/1.1\r\nHost: localhost:{port}\r\nX-Slow: ".encode()

    def run(self):
        sent = 0
        try:
            while not self.stopping.is_set():
                self.connection.send(self.request[sent:sent + 1] if sent < len(self.request) else b"a")
                sent += 1
                readable, _, _ = select.select([self.connection], [], [], 0.1)
                if readable and not self.connection.recv(256):
                    break
        except OSError:
            pass
        self.closed_before_flow = not self.last_step.is_set()
        self.connection.close()

    def stop(self):
        self.stopping.set()
        self.join(timeout=5)


def ipv6_loopback_missing():
    """Why this machine has no IPv6 loopback, asked with a plain socket of the test's own (never
    through the program, whose own failure to listen there would then pass unseen), or None."""
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as probe:
            probe.bind(("::1", 0))
    except OSError as error:
        return f"this machine has no IPv6 loopback (::1): a plain socket could not bind to it ({error})"
    return None


def start_drippers(port, last_step):
    """Two per listener: IPv4, and IPv6 wherever this machine has the loopback, where the program
    must then listen too. Without ::1 the IPv4 listener alone is tried when run by hand; under the
    test command (NIMBRADOCK_NO_SKIP=1) that is a failure."""
    addresses = [(socket.AF_INET, "127.0.0.1")]
    missing = ipv6_loopback_missing()
    if missing is None:
        addresses.append((socket.AF_INET6, "::1"))
    elif os.environ.get("NIMBRADOCK_NO_SKIP") == "1":
        fail(f"{missing} (the test command, NIMBRADOCK_NO_SKIP=1, requires it)")
    else:
        print(f"skipped in part: {missing}; only the IPv4 listener is tried")
    drippers = []
    for family, address in addresses:
        for _ in range(2):
            try:
                drippers.append(Dripper(family, address, port, last_step))
            except OSError as error:
                fail(f"a dripping client could not connect to the sign-in listener on {address} port {port}: {error}")
    for dripper in drippers:
        dripper.start()
    return drippers


def check_policy(headers, page):
    """The policy allows exactly the page's inline scripts, by the digest of their text."""
    expect(headers["X-Frame-Options"] == "DENY", "the page may be framed")
    policy = headers["Content-Security-Policy"] or ""
    directives = {part.split()[0]: part.split()[1:] for part in policy.split("; ") if part}
    for directive, sources in (("object-src", ["'none'"]), ("base-uri", ["'none'"]), ("frame-ancestors", ["'none'"]),
                               ("frame-src", [f"https://{CONFIG['authDomain']}"])):
        expect(directives.get(directive) == sources, f"{directive} is {directives.get(directive)} in {policy!r}")
    scripts = re.findall(r"<script(?: type=\"module\")?>(.*?)</script>", page, re.DOTALL)
    expect(len(scripts) == 2, f"the page has {len(scripts)} inline scripts")
    digests = sorted("'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"
                     for text in scripts)
    allowed = sorted(source for source in directives.get("script-src", []) if source.startswith("'sha256-"))
    expect(allowed == digests, f"script-src allows {allowed}, the page's scripts are {digests}")
    expect("https://apis.google.com" in directives["script-src"], "the provider's script host is not allowed")


def signs_in(program, work):
    run = SignInRun(program, work)
    last_step = threading.Event()
    drippers = start_drippers(run.port, last_step)

    status, _, body = run.request("GET", "/")
    expect((status, body) == (403, '{"ok":false}'), f"the page without the launch code got {status} {body}")
    headers, page = run.load_page()
    texts = run.opener_texts()
    expect("browser command line" in texts and "browser environment" in texts, f"the opener left {sorted(texts)}")
    for name, text in texts.items():
        expect(run.state not in text, f"the state is in the {name}")
        expect(run.cookie.split("=", 1)[1] not in text, f"the cookie is in the {name}")
    check_policy(headers, page)
    expect('id="loginBtn"' in page and "Tiếp tục với Google" in page, "the page has no sign-in button")
    expect("var nimbradockAuthSdk=" in page, "the identity SDK is not inlined in the page")
    expect(f'data-state="{run.state}"' in page, "the page does not carry the state")
    config = re.search(r'data-config="([^"]*)"', page)
    expect(config and json.loads(html.unescape(config.group(1))) == CONFIG, "the page does not carry the configuration")

    token = {"state": run.state, "idToken": "id"}
    refused = [
        ("the page in a second browser", ("GET", f"/?code={run.code}"), {"with_cookie": False}, 403, '{"ok":false}'),
        ("the page by its state", ("GET", f"/?state={run.state}"), {"with_cookie": False}, 403, '{"ok":false}'),
        ("a callback without the cookie", ("POST", "/callback", token), {"with_cookie": False}, 403, '{"ok":false}'),
        ("a foreign Host", ("POST", "/callback", token), {"host": f"rebound.example:{run.port}"}, 403, '{"ok":false}'),
        ("a foreign Origin", ("POST", "/callback", token), {"headers": {"Origin": "https://evil.example"}}, 403,
         '{"ok":false}'),
        ("a plain-text callback", ("POST", "/callback", token), {"headers": {"Content-Type": "text/plain"}}, 415,
         '{"ok":false}'),
        ("empty tokens", ("POST", "/callback", {"state": run.state, "idToken": "", "accessToken": ""}), {}, 400,
         '{"ok":false,"error":"missing_token"}'),
    ]
    for name, request, options, want_status, want_body in refused:
        status, _, body = run.request(*request, **options)
        expect((status, body) == (want_status, want_body), f"{name} got {status} {body}")

    last_step.set()
    status, _, body = run.request("POST", "/callback", {
        "state": run.state, "idToken": "id-token-1", "accessToken": "access-token-1",
        "email": "ann@example.com", "displayName": "Ann"}, headers={"Origin": f"http://localhost:{run.port}"})
    expect((status, body) == (200, '{"ok":true}'), f"the callback got {status} {body}")

    code, out, err = run.finish()
    for dripper in drippers:
        dripper.stop()
    expect(not any(dripper.closed_before_flow for dripper in drippers),
           "a dripping client was dropped before the last step: the sign-in waited for it")
    expect(code == 0, f"the command exited {code}: {err}")
    expect(out == '{"idToken":"id-token-1","accessToken":"access-token-1","email":"ann@example.com",'
                  '"displayName":"Ann"}', f"the command printed {out!r}")


def is_cancelled_from_the_page(program, work):
    run = SignInRun(program, work)
    run.load_page()
    status, _, body = run.request("POST", "/cancel", {"state": run.state})
    expect((status, body) == (200, '{"ok":true}'), f"the cancel got {status} {body}")
    code, out, err = run.finish()
    expect((code, out, err) == (1, "", "cancelled"), f"a cancelled sign-in ended {code} {out!r} {err!r}")


def main():
    program = sys.argv[1:]
    expect("invoke" in program, "usage: cli_sign_in.py PROGRAM... invoke [INVOKE_OPTIONS...]")
    for scenario in (signs_in, is_cancelled_from_the_page):
        with tempfile.TemporaryDirectory() as work:
            scenario(program, work)
        print(f"ok: {scenario.__name__}")


if __name__ == "__main__":
    main()
