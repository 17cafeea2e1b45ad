"""Dock placement with the real Win32 calls: a fixture window stands in for the dock window,
nimbradock.exe places it (set_dock_position, set_dock_toast_rect, set_dock_expanded), and the
fixture's query mode reports the window's rectangle, topmost state, style and region."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import Fixture, check, invoke_chain, query_window, report, strip_thickness  # noqa: E402

WS_POPUP = 0x80000000
WS_SYSMENU = 0x00080000
WS_MAXIMIZEBOX = 0x00010000
WS_EX_TOPMOST = 0x8
COMPLEXREGION = 3

NOTICE = [40, 300, 240, 360]


def main():
    failures = []
    stand_in = {"title": "Dock stand-in", "style": WS_POPUP | WS_SYSMENU | WS_MAXIMIZEBOX,
                "x": 50, "y": 60, "width": 300, "height": 120}
    with Fixture([stand_in]) as fixture:
        dock = fixture.hwnds[0]
        before = query_window(dock)
        work = before["work"]
        check(failures, work is not None, "the stand-in's monitor has no work area")
        width = max(400, work[2] - work[0])
        height = max(200, work[3] - work[1])
        area = [work[0], work[1], work[0] + width, work[1] + height]
        px = strip_thickness(before["dpi"], 165)

        # The bar along the top, then a floating notice that must take clicks too.
        results = invoke_chain([("set_dock_position", {"position": "top"}),
                                ("set_dock_toast_rect", {"rect": NOTICE})], dock_window=dock)
        check(failures, results == [True, None], f"bar and notice answered {results}")
        state = query_window(dock)
        check(failures, state["rect"] == area, f"bar: rect {state['rect']}, expected {area}")
        check(failures, state["ex_style"] & WS_EX_TOPMOST, "bar: not topmost")
        check(failures, not state["style"] & (WS_SYSMENU | WS_MAXIMIZEBOX),
              f"bar: style {state['style']:#x} still has a system menu or maximise box")
        region = state["region"]
        expected_box = [0, 0, width, max(px, NOTICE[3])]
        check(failures, region["kind"] == COMPLEXREGION and region["box"] == expected_box,
              f"bar with notice: region {region}, expected complex {expected_box}")

        # The whole area, in a new process: nothing of the earlier dock state is needed.
        results = invoke_chain([("set_dock_expanded", {"expanded": True, "position": "bottom"})], dock_window=dock)
        check(failures, results == [True], f"expanding answered {results}")
        state = query_window(dock)
        check(failures, state["rect"] == area, f"expanded: rect {state['rect']}, expected {area}")
        check(failures, state["ex_style"] & WS_EX_TOPMOST, "expanded: not topmost")
        check(failures, state["region"]["kind"] == COMPLEXREGION and state["region"]["box"] == [0, 0, width, height],
              f"expanded: region {state['region']}")

        # Back to a bar along the left edge, with the notice cleared again.
        results = invoke_chain([("set_dock_position", {"position": "left"}),
                                ("set_dock_toast_rect", {"rect": [10, 10, 10, 50]})], dock_window=dock)
        check(failures, results == [True, None], f"left bar answered {results}")
        state = query_window(dock)
        side = strip_thickness(state["dpi"], 200)
        check(failures, state["region"]["box"] == [0, 0, min(side, width), height],
              f"left bar: region {state['region']}")

        # A window handle that is no window: every placement command answers false.
        results = invoke_chain([("set_dock_position", {"position": "top"}),
                                ("set_dock_expanded", {"expanded": True})], dock_window=dock + 4)
        check(failures, results == [False, False], f"no window: {results}")

    return report("placement", failures)


if __name__ == "__main__":
    sys.exit(main())
