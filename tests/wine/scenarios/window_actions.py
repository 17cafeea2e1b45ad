"""Window actions against real Win32 windows: activate, minimise and close fixture windows
through `nimbradock.exe invoke`, and see the desktop change the way the answers say."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import Fixture, check, invoke, report  # noqa: E402

# A window that is closed needs its program's message loop to run before it is gone.
GONE_TIMEOUT_S = 10


def record_of(hwnd):
    return next((r for r in invoke("get_windows", {"includeThumbnails": False}) if r["hwnd"] == hwnd), None)


def main():
    failures = []
    with Fixture([{"title": "Back"}, {"title": "Front"}]) as fixture:
        back, front = fixture.hwnds

        check(failures, invoke("activate_window", {"targetHwnd": back}) is True, "activate_window answers true")
        check(failures, invoke("get_foreground_app_window") == back,
              "the activated window is in front: %r" % invoke("get_foreground_app_window"))

        check(failures, invoke("minimize_window", {"targetHwnd": back}) is True, "minimize_window answers true")
        record = record_of(back)
        check(failures, record is not None and record["is_minimized"], "the window is minimised: %r" % record)
        check(failures, invoke("get_topmost_visible_app_window") == front,
              "the other window is the topmost shown one now")

        check(failures, invoke("activate_window", {"targetHwnd": back}) is True, "activating a minimised window")
        record = record_of(back)
        check(failures, record is not None and not record["is_minimized"], "restored: %r" % record)

        check(failures, invoke("get_window_z_order", {"hwnds": [front, 0, back, back]}) == [back, front],
              "z order, front first: %r" % invoke("get_window_z_order", {"hwnds": [front, back]}))

        check(failures, invoke("close_window", {"targetHwnd": front}) is True, "close_window answers true")
        deadline = time.monotonic() + GONE_TIMEOUT_S
        while invoke("get_window_z_order", {"hwnds": [front]}) and time.monotonic() < deadline:
            time.sleep(0.2)
        check(failures, invoke("get_window_z_order", {"hwnds": [front]}) == [], "the closed window is gone")
        check(failures, invoke("close_window", {"targetHwnd": front}) is False, "closing a gone window answers false")

    return report("window_actions", failures)


if __name__ == "__main__":
    sys.exit(main())
