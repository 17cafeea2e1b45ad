"""`nimbradock serve` as a user runs it, over real sockets: what it refuses to start with, the
address it prints, the page and the command channel with its guard, events pushed by the window
watcher, and its ways out.

Usage: serve_cli_test.py [wine] NIMBRADOCK_PROGRAM SCENARIO
With "wine" the Windows build runs under Wine (the Wine scenario "serve"); a Unix signal does not
reach a Windows program's handlers there, so that run ends serve from the page only.
"""
import base64
import json
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import time
import unittest

from websocket_frames import masked_text_frame

UNDER_WINE = sys.argv[1] == "wine"
PROGRAM = ["wine", sys.argv[2]] if UNDER_WINE else [sys.argv[1]]
# Wine's Z: drive is the host's root.
SCENARIO = ("Z:" if UNDER_WINE else "") + sys.argv[-1]
# The first Wine program of a run also starts Wine's services.
TIMEOUT = 120 if UNDER_WINE else 20


def run(*args):
    return subprocess.run([*PROGRAM, "serve", *args], capture_output=True, text=True, timeout=TIMEOUT)


class Serve:
    """One serve process and the address it printed."""

    def __init__(self):
        self.process = subprocess.Popen([*PROGRAM, "serve", "--desktop", "sim:" + SCENARIO],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.fullmatch(r"nimbradock serve: the page is at http://127\.0\.0\.1:(\d+)/\?key=([0-9a-f]{32})\r?\n", line)
        if not found:
            self.process.kill()
            raise AssertionError("no address printed: %r" % line)
        self.port = int(found.group(1))
        self.key = found.group(2)
        self.origin = "http://127.0.0.1:%d" % self.port

    def stop(self, sig=signal.SIGTERM):
        """Ends serve with `sig`, or with None waits for an end the page asked for (serve may
        still be shutting down when the reply arrives, slowly so under Wine)."""
        if self.process.stdout.closed:
            return self.process.returncode
        if sig is not None and self.process.poll() is None:
            self.process.send_signal(sig)
        code = self.process.wait(timeout=TIMEOUT)
        self.stderr = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return code


def request(port, head):
    with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT) as connection:
        connection.sendall(head.encode())
        answer = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                return answer.decode("utf-8", "replace")
            answer += chunk


class Channel:
    """A WebSocket client as a browser page is one."""

    def __init__(self, port, target, origin):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        key = base64.b64encode(os.urandom(16)).decode()
        head = ("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: %s\r\n" % (target, port, key))
        if origin:
            head += "Origin: %s\r\n" % origin
        self.socket.sendall((head + "\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.socket.recv(4096)
            if not chunk:
                break
            self.buffer += chunk
        head_end = self.buffer.find(b"\r\n\r\n")
        self.status = self.buffer[:head_end].decode().split("\r\n")[0]
        self.buffer = self.buffer[head_end + 4:]

    def close(self):
        self.socket.close()

    def send(self, text):
        self.socket.sendall(masked_text_frame(text))

    def _fill(self, size):
        while len(self.buffer) < size:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise EOFError("the server closed the connection")
            self.buffer += chunk

    def frame(self):
        self._fill(2)
        size = self.buffer[1] & 0x7F
        start = 2
        if size == 126:
            self._fill(4)
            size = struct.unpack(">H", self.buffer[2:4])[0]
            start = 4
        elif size == 127:
            self._fill(10)
            size = struct.unpack(">Q", self.buffer[2:10])[0]
            start = 10
        self._fill(start + size)
        opcode, payload = self.buffer[0] & 0x0F, self.buffer[start:start + size]
        self.buffer = self.buffer[start + size:]
        return opcode, payload

    def message(self, wanted):
        """The next text message for which `wanted` holds; others (events) are skipped."""
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            opcode, payload = self.frame()
            if opcode == 1:
                message = json.loads(payload)
                if wanted(message):
                    return message
        raise AssertionError("no such message in time")

    def call(self, call_id, command, args=None):
        self.send(json.dumps({"id": call_id, "cmd": command, "args": args or {}}))
        return self.message(lambda m: "resolve" in m and m["resolve"][0] == call_id)["resolve"]


class RefusedStarts(unittest.TestCase):
    def test_refusals(self):
        cases = [
            ("no desktop: the real one", [], "serve works on a simulated desktop only"),
            ("a non-loopback address", ["--desktop", "sim:" + SCENARIO, "--host", "0.0.0.0"],
             "serve listens on the loopback interface only"),
            ("a public address", ["--desktop", "sim:" + SCENARIO, "--host", "192.0.2.1"],
             "serve listens on the loopback interface only"),
            ("a bad port", ["--desktop", "sim:" + SCENARIO, "--port", "70000"], "--port needs a port number"),
            ("another kind of desktop", ["--desktop", "win32"], "unknown desktop"),
        ]
        for what, args, message in cases:
            with self.subTest(what):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "", "nothing listens, nothing is printed")


class ServeOverSockets(unittest.TestCase):
    def setUp(self):
        self.serve = Serve()
        self.channels = []

    def tearDown(self):
        for channel in self.channels:
            channel.close()
        self.serve.stop(signal.SIGKILL)

    def channel(self, target=None, origin="own"):
        target = target if target is not None else "/channel?key=" + self.serve.key
        made = Channel(self.serve.port, target, self.serve.origin if origin == "own" else origin)
        self.channels.append(made)
        return made

    def test_the_page_and_its_channel(self):
        page = request(self.serve.port, "GET /?key=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n"
                       % (self.serve.key, self.serve.port))
        self.assertTrue(page.startswith("HTTP/1.1 200 OK"), page[:200])
        self.assertIn("<html", page)

        channel = self.channel()
        self.assertEqual(channel.status, "HTTP/1.1 101 Switching Protocols")
        call_id, ok, windows = channel.call(1, "get_windows", {"includeThumbnails": False})
        self.assertTrue(ok)
        self.assertIn("todo.txt - Notepad", [w["title"] for w in windows])
        self.assertEqual(channel.call(2, "shell:desktop_kind")[1:], [True, "sim"])
        self.assertEqual(channel.call(3, "no_such_command")[1:], [False, "command no_such_command not found"])
        self.assertFalse(channel.call(4, "set_dock_toast_rect", {"rect": [1, 2, 3]})[1])
        # The page's user drags Notepad by its title bar (serve's simulated desktop only).
        notepad = next(w["hwnd"] for w in windows if w["title"] == "todo.txt - Notepad")
        self.assertEqual(channel.call(5, "sim:drag_window", {"hwnd": notepad, "by": [10, 5, 10, 5]})[1:],
                         [True, [970, 170, 1930, 1045]])
        self.assertEqual(channel.call(6, "get_foreground_app_window")[1:], [True, notepad])
        self.assertFalse(channel.call(7, "sim:drag_window", {"hwnd": notepad})[1])

    def test_deep_nesting_is_answered_and_the_channel_stays_open(self):
        channel = self.channel()
        refusal = "the message nests deeper than 64 levels"
        # The message and its arguments are two levels: 62 arrays make 64, the most a message may nest.
        cases = [("at the cap", 62, None), ("one over", 63, refusal), ("48,000 levels", 48000, refusal)]
        for call_id, (what, arrays, error) in enumerate(cases, start=1):
            with self.subTest(what):
                deep = "[" * arrays + "]" * arrays
                channel.send('{"id": %d, "cmd": "shell:desktop_kind", "args": {"a": %s}}' % (call_id, deep))
                answer = channel.message(lambda m, i=call_id: "resolve" in m and m["resolve"][0] == i)["resolve"]
                self.assertEqual(answer[1:], [True, "sim"] if error is None else [False, error])
        self.assertEqual(channel.call(10, "shell:desktop_kind")[1:], [True, "sim"])
        self.assertIsNone(self.serve.process.poll(), "serve is still running")

    def test_refused_channels(self):
        cases = [
            ("another origin", "/channel?key=" + self.serve.key, "http://evil.example",
             "the Origin http://evil.example is not this server's page"),
            ("the page opened as a file", "/channel?key=" + self.serve.key, "null", "the Origin null is not"),
            ("no origin", "/channel?key=" + self.serve.key, None, "the request carries no single Origin field"),
            ("no key", "/channel", "own", "the request carries no key"),
            ("a wrong key", "/channel?key=" + "0" * 32, "own", "the request carries a wrong key"),
        ]
        for what, target, origin, reason in cases:
            with self.subTest(what):
                channel = self.channel(target, origin)
                self.assertEqual(channel.status, "HTTP/1.1 403 Forbidden")
        self.assertEqual(self.channel().call(1, "shell:exit", {"code": 0})[1], True)
        code = self.serve.stop(None)
        self.assertEqual(code, 0)
        for what, _, _, reason in cases:
            self.assertIn("refused a channel request: " + reason, self.serve.stderr, what)
        self.assertNotIn(self.serve.key, self.serve.stderr, "the key never reaches the log")

    def test_events_of_the_window_watcher_reach_the_page(self):
        channel = self.channel()
        windows = channel.call(1, "get_windows", {"includeThumbnails": False})[2]
        notepad = next(w["hwnd"] for w in windows if w["title"] == "todo.txt - Notepad")
        self.assertEqual(channel.call(2, "close_window", {"targetHwnd": notepad})[1:], [True, True])
        event = channel.message(lambda m: "emit" in m and m["emit"][0] == "os-windows-changed")
        self.assertNotIn(notepad, event["emit"][1]["live_hwnds"])

    def test_ways_out(self):
        self.assertEqual(self.channel().call(1, "shell:exit", {"code": 3})[1], True)
        self.assertEqual(self.serve.stop(None), 3)
        if not UNDER_WINE:
            other = Serve()
            self.assertEqual(other.stop(signal.SIGINT), 0)
            terminated = Serve()
            self.assertEqual(terminated.stop(signal.SIGTERM), 0)
        closing = Serve()
        channel = Channel(closing.port, "/channel?key=" + closing.key, closing.origin)
        channel.call(1, "close_manager")
        self.assertEqual(closing.stop(None), 0)
        channel.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
