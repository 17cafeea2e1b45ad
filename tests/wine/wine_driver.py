"""What the Wine scenarios share: the fixture program with its windows open, and one
`nimbradock.com invoke` at a time (the console companion: scripts read and wait on it). run.sh
has set up the display and the Wine prefix."""

import json
import os
import selectors
import subprocess
import time

NIMBRADOCK_EXE = os.environ["NIMBRADOCK_EXE"]
NIMBRADOCK_CONSOLE = os.environ["NIMBRADOCK_CONSOLE"]
FIXTURE_EXE = os.environ["NIMBRADOCK_FIXTURE"]
FIXTURE_PROCESS_NAME = os.path.basename(FIXTURE_EXE)

# The first Wine program of a run also starts the Wine services: allow for that.
START_TIMEOUT_S = 120
INVOKE_TIMEOUT_S = 120

MESSAGE_BOX_CLASS = "#32770"
# A message box's buttons, as the fixture's --press takes them.
IDYES = 6
IDNO = 7


class Fixture:
    """The fixture program, opened with the given window descriptions (see the fixture's
    window_spec.h). `hwnds[i]` is the handle of description i. Ends the program on exit."""

    def __init__(self, windows):
        self.process = subprocess.Popen(
            ["wine", FIXTURE_EXE], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.process.stdin.write(json.dumps(windows).encode())
        self.process.stdin.close()
        report = json.loads(self._read_line(START_TIMEOUT_S))
        self.pid = report["pid"]
        self.hwnds = report["hwnds"]

    def _read_line(self, timeout_s):
        deadline = time.monotonic() + timeout_s
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not selector.select(left):
                raise TimeoutError("the fixture did not report its windows")
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError(f"the fixture ended early (exit {self.process.wait()})")
            text += chunk
        return text.decode()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        return False


def invoke(command, args=None):
    """Runs `nimbradock.com invoke COMMAND [ARGS_JSON]` and returns its JSON result; raises
    with the program's error text when it exits non-zero."""
    argv = ["wine", NIMBRADOCK_CONSOLE, "invoke", command]
    if args is not None:
        argv.append(json.dumps(args, separators=(",", ":")))
    done = subprocess.run(argv, capture_output=True, timeout=INVOKE_TIMEOUT_S)
    if done.returncode != 0:
        raise RuntimeError(f"invoke {command} exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout)


def check(failures, condition, message):
    """Collects a failed check instead of stopping at the first."""
    if not condition:
        failures.append(message)


def report(scenario, failures):
    """Prints the failed checks and gives the scenario's exit status."""
    for failure in failures:
        print("FAIL", failure)
    print(f"{scenario}: {len(failures)} failed checks")
    return 1 if failures else 0


def invoke_chain(calls, dock_window=None):
    """Runs several commands in one `nimbradock.com invoke` (joined by --then, so they share one
    dock state), `dock_window` standing in for the dock window; returns their results."""
    argv = ["wine", NIMBRADOCK_CONSOLE, "invoke"]
    if dock_window is not None:
        argv += ["--dock-window", str(dock_window)]
    for i, (command, args) in enumerate(calls):
        if i:
            argv.append("--then")
        argv += [command, json.dumps(args, separators=(",", ":"))]
    done = subprocess.run(argv, capture_output=True, timeout=INVOKE_TIMEOUT_S)
    if done.returncode != 0:
        raise RuntimeError(f"invoke {calls} exited {done.returncode}: {done.stderr.decode(errors='replace')}")
    # A console program's lines end in CR LF under Wine.
    return [json.loads(line) for line in done.stdout.decode().replace("\r\n", "\n").splitlines()]


def query_window(hwnd):
    """How the system holds a window now (the fixture's query mode, window_query.h)."""
    return fixture_command("--query", str(hwnd))


def fixture_command(*args, timeout=INVOKE_TIMEOUT_S):
    """Runs the fixture program once in one of its query modes and returns its JSON line."""
    done = subprocess.run(["wine", FIXTURE_EXE, *args], capture_output=True, timeout=timeout, check=True)
    return json.loads(done.stdout)


def wait_for_message_box(process, title):
    """The windows titled `title` once one of them is a message box, while `process` runs; None
    when none comes up in time."""
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline and process.poll() is None:
        try:
            windows = fixture_command("--find", title, timeout=30)
        except subprocess.TimeoutExpired:
            continue  # Wine is still starting the program's services
        if any(w["class"] == MESSAGE_BOX_CLASS for w in windows):
            return windows
        time.sleep(0.5)
    return None


def answer_message_box(hwnd, button, timeout_s=60):
    """Presses a message box's button (IDYES, IDNO, ...) with the fixture, again every second
    until the box is gone: a press that comes while the box is still being set up can be lost.
    True when the button was pressed at least once."""
    pressed = False
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        done = subprocess.run(["wine", FIXTURE_EXE, "--press", str(hwnd), str(button)], capture_output=True,
                              timeout=timeout_s)
        if done.returncode == 1:  # no such button any more: the box is gone
            return pressed
        pressed = pressed or done.returncode == 0
        time.sleep(1)
    return pressed


def strip_thickness(dpi, logical):
    """The bar's strip in physical pixels: the logical thickness at the window's DPI, at least 96."""
    scaled = int(logical * dpi / 96 + 0.5) if dpi else logical
    return max(96, scaled)


def windows_path(path):
    """A path of this machine as Wine's programs name it (through the Z: drive)."""
    return subprocess.run(["winepath", "-w", path], check=True, capture_output=True, text=True).stdout.strip()


def probe_authority(probe, command):
    """A function that runs the updater probe's `trust-ca` or `distrust-ca` on a CA file: the
    test authority in (or out of) the user's root store, which WinHTTP trusts."""
    def run(ca_file):
        done = subprocess.run(["wine", probe, command, windows_path(ca_file)], capture_output=True, text=True,
                              timeout=INVOKE_TIMEOUT_S)
        if done.returncode != 0:
            raise RuntimeError(f"{command} failed: {done.stdout} {done.stderr[-1000:]}")
    return run
