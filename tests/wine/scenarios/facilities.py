"""The application shell's facilities with the real Win32 calls: autostart through `invoke`
(the current user's Run value, read back with `wine reg query`), and the tray and the global
shortcuts through their own test program (nimbradock_facilities_probe.exe), which runs them
without the dock window."""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import INVOKE_TIMEOUT_S, NIMBRADOCK_EXE, check, invoke, report  # noqa: E402

PROBE_EXE = os.environ["NIMBRADOCK_FACILITIES_PROBE"]
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


def run_value():
    """The NimbraDock value of the Run key, or None when there is none."""
    done = subprocess.run(["wine", "reg", "query", RUN_KEY, "/v", "NimbraDock"], capture_output=True,
                          timeout=INVOKE_TIMEOUT_S)
    if done.returncode != 0:
        return None
    for line in done.stdout.decode(errors="replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[0] == "NimbraDock" and parts[1] == "REG_SZ":
            return parts[2]
    return None


def windows_path(unix_path):
    done = subprocess.run(["winepath", "-w", unix_path], capture_output=True, timeout=INVOKE_TIMEOUT_S, check=True)
    return done.stdout.decode().strip()


def probe(mode):
    """Runs the probe in MODE; its JSON lines by step (the first line under "start")."""
    done = subprocess.run(["wine", PROBE_EXE, mode], capture_output=True, timeout=INVOKE_TIMEOUT_S)
    lines = [json.loads(line) for line in done.stdout.decode(errors="replace").splitlines() if line.startswith("{")]
    steps = {line.get("step", "start"): line for line in lines}
    return done.returncode, steps, done.stderr.decode(errors="replace")


def check_autostart(failures):
    invoke("set_autostart", {"enabled": False})
    check(failures, invoke("get_autostart") is False, "autostart was on after turning it off")
    check(failures, invoke("set_autostart", {"enabled": True}) is True, "set_autostart true did not answer true")
    check(failures, invoke("get_autostart") is True, "get_autostart did not read true back")
    expected = '"' + windows_path(NIMBRADOCK_EXE) + '"'
    value = run_value()
    check(failures, value == expected, f"the Run value is {value!r}, expected {expected!r}")
    check(failures, invoke("set_autostart", {"enabled": False}) is False, "set_autostart false did not answer false")
    check(failures, invoke("get_autostart") is False, "get_autostart did not read false back")
    check(failures, run_value() is None, "the Run value is still there")
    # A value that starts another copy of the program does not count as this one registered.
    subprocess.run(["wine", "reg", "add", RUN_KEY, "/v", "NimbraDock", "/d", r'"C:\old\nimbradock.exe"', "/f"],
                   capture_output=True, timeout=INVOKE_TIMEOUT_S, check=True)
    check(failures, invoke("get_autostart") is False, "a value for another copy read as registered")
    invoke("set_autostart", {"enabled": False})


def check_tray(failures):
    code, steps, err = probe("tray")
    check(failures, code == 0, f"tray probe exited {code}: {err}")
    check(failures, steps.get("start", {}).get("tray") is True, f"no tray icon: {err}")
    check(failures, steps.get("tray mode on", {}).get("answer", "missing") is None,
          f"tray mode on: {steps.get('tray mode on')}")
    check(failures, steps.get("icon removed", {}).get("exists") is False,
          f"the icon was still there after it was removed: {steps.get('icon removed')}")
    check(failures, steps.get("taskbar created", {}).get("exists") is True,
          f"the taskbar-created broadcast did not add the icon again: {steps.get('taskbar created')}")
    check(failures, steps.get("tray mode off", {}).get("answer", "missing") is None,
          f"tray mode off: {steps.get('tray mode off')}")
    check(failures, steps.get("quit", {}).get("quits") == 1, f"quit: {steps.get('quit')}")


def check_hot_key(failures):
    code, steps, err = probe("hotkey")
    check(failures, code == 0, f"hotkey probe exited {code}: {err}")
    check(failures, steps.get("bind", {}).get("answer", "missing") is None, f"bind: {steps.get('bind')}")
    check(failures, steps.get("bind again", {}).get("answer") == {"error": "shortcut already used by another action"},
          f"bind again: {steps.get('bind again')}")
    other = steps.get("other registration", {})
    check(failures, other.get("refused") is True and other.get("text"),
          f"a second registration of the same combination was not refused: {other}")
    press = steps.get("press", {})
    check(failures, press.get("sent") == 8 and press.get("events") == ["shortcut-lock-view"],
          f"press: {press}")
    check(failures, steps.get("unbind", {}).get("answer", "missing") is None, f"unbind: {steps.get('unbind')}")


def main():
    failures = []
    check_autostart(failures)
    check_tray(failures)
    check_hot_key(failures)
    return report("facilities", failures)


if __name__ == "__main__":
    sys.exit(main())
