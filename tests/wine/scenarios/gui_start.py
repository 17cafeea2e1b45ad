"""The dock program itself under Wine, which has no WebView2 runtime: nimbradock.exe starts,
creates its tray icon (hidden) and its dock window and gives it the first placement (the bar
along the top of the work area, topmost, clipped to its strip), then stops with a message naming
the missing runtime (a message box, and the same text on standard error), a non-zero exit code,
and no screen reservation left behind: the reservation list does not name the dock window and
the work area is whole again. Answering No to the box's offer of Microsoft's WebView2 page ends it."""

import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import (IDNO, MESSAGE_BOX_CLASS, NIMBRADOCK_EXE, START_TIMEOUT_S, answer_message_box,  # noqa: E402
                         check, fixture_command, query_window, report, strip_thickness, wait_for_message_box)

TITLE = "NimbraDock"
DOCK_CLASS = "NimbraDockWindow"
WS_EX_TOPMOST = 0x8
COMPLEXREGION = 3
LIST_FILE = "nimbraos-dock-appbars.txt"


def reservation_lists():
    prefix = os.environ["WINEPREFIX"]
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Local", "Temp", LIST_FILE))


def main():
    failures = []
    process = subprocess.Popen(["wine", NIMBRADOCK_EXE], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        windows = wait_for_message_box(process, TITLE)
        check(failures, windows is not None, "no start-up failure message box appeared")
        docks = [w for w in windows or [] if w["class"] == DOCK_CLASS]
        check(failures, len(docks) == 1, f"expected one dock window beside the message box, found {windows}")
        if docks:
            dock = docks[0]["hwnd"]
            state = query_window(dock)
            work = state["work"]
            width = max(400, work[2] - work[0])
            height = max(200, work[3] - work[1])
            px = strip_thickness(state["dpi"], 165)
            check(failures, docks[0]["visible"], "the dock window is not shown")
            check(failures, state["rect"] == [work[0], work[1], work[0] + width, work[1] + height],
                  f"first placement: rect {state['rect']}, work area {work}")
            check(failures, state["ex_style"] & WS_EX_TOPMOST, "first placement: not topmost")
            check(failures, state["region"]["kind"] == COMPLEXREGION
                  and state["region"]["box"] == [0, 0, width, min(px, height)],
                  f"first placement: region {state['region']}, expected the top strip of {px} pixels")
        for box in (w for w in windows or [] if w["class"] == MESSAGE_BOX_CLASS):
            check(failures, answer_message_box(box["hwnd"], IDNO),
                  "the start-up failure's message box has no No button")
        out, err = process.communicate(timeout=START_TIMEOUT_S)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    text = err.decode(errors="replace")
    check(failures, process.returncode not in (0, None), f"exit code {process.returncode}, expected a failure")
    check(failures, "Microsoft Edge WebView2 Runtime is not installed" in text,
          f"standard error does not name the runtime: {text!r}")
    check(failures, "https://developer.microsoft.com/microsoft-edge/webview2/" in text,
          f"standard error does not give Microsoft's WebView2 page: {text!r}")
    # The tray icon is made (hidden) in the setup before the dock window; the shell says when
    # the notification area refuses it.
    check(failures, "failed to create tray icon" not in text, f"the tray icon was not created: {text!r}")
    check(failures, fixture_command("--find", TITLE) == [], "a window titled NimbraDock is left behind")
    for path in reservation_lists():
        with open(path, encoding="utf-8", errors="replace") as listed:
            names = listed.read().split()
        check(failures, not docks or str(docks[0]["hwnd"]) not in names, f"{path} still names the dock window")
    if docks:
        after = query_window(docks[0]["hwnd"])
        check(failures, after["work"] is None or after["work"] == work, f"work area {after['work']} changed from {work}")
    print(f"exit code {process.returncode}; standard error: {text.strip()}")
    return report("gui_start", failures)


if __name__ == "__main__":
    sys.exit(main())
