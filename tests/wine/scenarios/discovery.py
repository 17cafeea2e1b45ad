"""get_windows against real Win32 windows: the fixture opens one window per case, and the
listing must hold exactly the application windows among them, front to back, each described
the way the system reports it."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import FIXTURE_EXE, FIXTURE_PROCESS_NAME, Fixture, check, invoke  # noqa: E402

WS_POPUP = 0x80000000
WS_BORDER = 0x00800000
WS_EX_TRANSPARENT = 0x20
WS_EX_TOOLWINDOW = 0x80
WS_EX_APPWINDOW = 0x40000
WS_EX_LAYERED = 0x80000
WS_EX_NOACTIVATE = 0x08000000
# A popup without a sizing frame keeps the size it is given; overlapped windows are grown to
# the minimum tracking size when they are created.
POPUP = WS_POPUP | WS_BORDER

WINDOW_INFO_KEYS = [
    "hwnd", "title", "process_name", "is_minimized", "is_maximized", "is_active",
    "is_elevated", "icon_base64", "thumbnail_base64", "exe_path",
]

# (window to open, its title in the listing or None when it is no application window).
# The fixture opens them in this order, so the listing runs from the last to the first.
# Window 0 owns the owned ones; the last one is opened last and activated.
CASES = [
    ({"title": "Alpha"}, "Alpha"),
    ({"title": "  Padded  "}, "Padded"),
    ({"title": "\u3000\u00dcn\u00efcode \U0001f680\u00a0"}, "\u00dcn\u00efcode \U0001f680"),
    ({"title": "   "}, None),
    ({"title": ""}, None),
    ({"title": "Program Manager"}, None),
    ({"title": "Taskbar", "class": "Shell_TrayWnd"}, None),
    ({"title": "Tool", "ex_style": WS_EX_TOOLWINDOW}, None),
    ({"title": "Tool app", "ex_style": WS_EX_TOOLWINDOW | WS_EX_APPWINDOW}, "Tool app"),
    ({"title": "Owned", "owner": 0}, None),
    ({"title": "Owned app", "owner": 0, "ex_style": WS_EX_APPWINDOW}, "Owned app"),
    ({"title": "No activate", "ex_style": WS_EX_NOACTIVATE, "show": "noactivate"}, None),
    ({"title": "Click-through", "ex_style": WS_EX_LAYERED | WS_EX_TRANSPARENT}, None),
    ({"title": "Hidden", "show": "hidden"}, None),
    ({"title": "Narrow", "style": POPUP, "width": 99, "height": 400}, None),
    ({"title": "Flat", "style": POPUP, "width": 400, "height": 99}, None),
    ({"title": "Square", "style": POPUP, "width": 100, "height": 100}, "Square"),
    # Parked far off screen while minimised, and still listed: the size rule skips it.
    ({"title": "Minimized", "show": "minimized"}, "Minimized"),
    ({"title": "Maximized", "show": "maximized"}, "Maximized"),
    ({"title": "Front"}, "Front"),
]


def windows_path(unix_path):
    return subprocess.run(["winepath", "-w", unix_path], capture_output=True, text=True,
                          check=True).stdout.strip()


def main():
    failures = []
    fixture_path = windows_path(FIXTURE_EXE)
    with Fixture([window for window, _ in CASES]) as fixture:
        listing = invoke("get_windows", {"includeThumbnails": False})
        by_hwnd = dict(zip(fixture.hwnds, CASES))

        expected = [hwnd for hwnd, (_, title) in by_hwnd.items() if title is not None][::-1]
        listed = [record["hwnd"] for record in listing]
        check(failures, listed == expected,
              "listing, front to back:\n  got      %s\n  expected %s" % (
                  [by_hwnd.get(h, ({"title": h},))[0]["title"] for h in listed],
                  [by_hwnd[h][0]["title"] for h in expected]))

        for record in listing:
            window, title = by_hwnd.get(record["hwnd"], ({}, None))
            name = repr(window.get("title", record["hwnd"]))
            show = window.get("show", "normal")
            check(failures, list(record) == WINDOW_INFO_KEYS, f"{name}: keys {list(record)}")
            check(failures, record["title"] == title, f"{name}: title {record['title']!r}")
            check(failures, record["process_name"] == FIXTURE_PROCESS_NAME,
                  f"{name}: process_name {record['process_name']!r}")
            check(failures, (record["exe_path"] or "").lower() == fixture_path.lower(),
                  f"{name}: exe_path {record['exe_path']!r}, expected {fixture_path!r}")
            check(failures, record["is_minimized"] == (show == "minimized"),
                  f"{name}: is_minimized {record['is_minimized']}")
            check(failures, record["is_maximized"] == (show == "maximized"),
                  f"{name}: is_maximized {record['is_maximized']}")
            check(failures, record["is_active"] == (record["hwnd"] == fixture.hwnds[-1]),
                  f"{name}: is_active {record['is_active']}")
            # Wine gives every process the same elevated token, so the dock counts as elevated
            # itself and no window is behind the elevation barrier.
            check(failures, record["is_elevated"] is False, f"{name}: is_elevated {record['is_elevated']}")
            check(failures, record["thumbnail_base64"] is None,
                  f"{name}: a thumbnail although none was asked for")

    for failure in failures:
        print("FAIL", failure)
    print(f"discovery: {len(listing)} windows listed, {len(failures)} failed checks")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
