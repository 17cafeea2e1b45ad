"""Tiling with the real Win32 calls: a resizable window, a maximised one, one minimised from
maximised and a dialog of fixed size are tiled into quarters below a stand-in dock window;
the fixture's query mode reports where each really is, get_window_slots reads the slots back,
check_tiled_windows_status reports on them, and activate_and_tile_below fills the free area."""

import math
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import Fixture, check, invoke_chain, query_window, report  # noqa: E402

WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WPF_RESTORETOMAXIMIZED = 0x2
GONE_TIMEOUT_S = 10


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def pixels(value):
    """A single-precision product rounded half away from zero."""
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def slot_rect(area, x, y, w, h):
    """Fractions of the tiling area to pixels, in single precision as the dock does."""
    width, height = max(area[2] - area[0], 320), max(area[3] - area[1], 200)
    left = area[0] + pixels(f32(f32(x) * width))
    top = area[1] + pixels(f32(f32(y) * height))
    right = max(area[0] + pixels(f32(f32(f32(x) + f32(w)) * width)), left + 120)
    bottom = max(area[1] + pixels(f32(f32(f32(y) + f32(h)) * height)), top + 120)
    return [left, top, right, bottom]


def shown(state):
    """Where a window's frame shows: DWM's frame bounds, or its rectangle when DWM cannot tell."""
    return state["frame"] if state["frame"] else state["rect"]


def near(a, b, pixels_off=1):
    return all(abs(p - q) <= pixels_off for p, q in zip(a, b))


def main():
    failures = []
    windows = [
        {"title": "Dock stand-in", "style": WS_POPUP | WS_SYSMENU, "x": 50, "y": 60, "width": 300, "height": 120},
        {"title": "Resizable", "x": 200, "y": 300, "width": 500, "height": 400},
        {"title": "Maximised", "show": "maximized"},
        {"title": "From maximised", "show": "minimized_from_maximized", "x": 150, "y": 150},
        {"title": "Dialog", "style": WS_CAPTION | WS_SYSMENU, "width": 300, "height": 200},
        {"title": "Other", "x": 400, "y": 400},
    ]
    with Fixture(windows) as fixture:
        dock, resizable, maximised, from_max, dialog, other = fixture.hwnds
        before = query_window(from_max)
        check(failures, before["minimized"], f"the fixture's window is minimised: {before}")
        if not before["placement"]["flags"] & WPF_RESTORETOMAXIMIZED:
            # Wine's GetWindowPlacement never reports the flag; the simulated desktop's tests cover
            # the window that is to come back maximised. Here it must still end normal in its slot.
            print("note: Wine does not report WPF_RESTORETOMAXIMIZED for the window minimised from maximised")
        check(failures, query_window(maximised)["maximized"], "the fixture's maximised window")
        dialog_size = [query_window(dialog)["rect"][2] - query_window(dialog)["rect"][0],
                       query_window(dialog)["rect"][3] - query_window(dialog)["rect"][1]]

        dock_state = query_window(dock)
        work, monitor = dock_state["work"], dock_state["monitor"]
        check(failures, work[1] == monitor[1], f"the taskbar is not along the top: work {work}, monitor {monitor}")
        strip = max(96, int(165 * dock_state["dpi"] / 96 + 0.5) if dock_state["dpi"] else 165)
        area = [work[0], work[1] + strip, work[2], work[3]]
        quarters = {resizable: (0, 0), maximised: (0.5, 0), from_max: (0, 0.5), dialog: (0.5, 0.5)}
        slots = [{"hwnd": h, "x_pct": x, "y_pct": y, "w_pct": 0.5, "h_pct": 0.5} for h, (x, y) in quarters.items()]

        results = invoke_chain([("tile_windows_layout", {"slots": slots, "position": "top", "captureHwnds": [other, dialog],
                                                         "zOrder": [maximised, resizable]})], dock_window=dock)
        result = results[0]
        check(failures, result["ok"] is True, f"tile_windows_layout answered {str(result)[:200]}")
        check(failures, list(result["thumbnails"]) == [str(other)]
              and result["thumbnails"][str(other)].startswith("data:image/jpeg;base64,"),
              f"thumbnails of the other window only: {list(result['thumbnails'])}")

        for window in (resizable, maximised, from_max):
            state = query_window(window)
            expected = slot_rect(area, *quarters[window], 0.5, 0.5)
            check(failures, not state["minimized"] and not state["maximized"],
                  f"window {window} is normal: {state}")
            check(failures, shown(state) == expected, f"window {window} shows at {shown(state)}, expected {expected}")
        check(failures, query_window(from_max)["placement"]["flags"] & WPF_RESTORETOMAXIMIZED == 0,
              "the window minimised from maximised came back normal")
        slot = slot_rect(area, 0.5, 0.5, 0.5, 0.5)
        x = slot[0] + max((slot[2] - slot[0] - dialog_size[0]) // 2, 0)
        y = slot[1] + max((slot[3] - slot[1] - dialog_size[1]) // 2, 0)
        check(failures, query_window(dialog)["rect"] == [x, y, x + dialog_size[0], y + dialog_size[1]],
              f"the dialog keeps its size, centred in its slot: {query_window(dialog)['rect']}")
        check(failures, query_window(maximised)["foreground"], "the z order's first window is in the foreground")
        order = invoke_chain([("get_window_z_order", {"hwnds": [resizable, maximised]})])[0]
        check(failures, order == [maximised, resizable], f"stacked as asked: {order}")
        check(failures, query_window(dock)["rect"][:2] == work[:2], "the dock is back over its area")

        # The slots read back in a new process tile each window where it is, within rounding.
        hwnds = [resizable, maximised, from_max, dialog]
        read_back = invoke_chain([("get_window_slots", {"hwnds": [0] + hwnds})], dock_window=dock)[0]
        check(failures, [s["hwnd"] for s in read_back] == hwnds, f"one slot per window: {read_back}")
        for s in read_back:
            rect = slot_rect(area, s["x_pct"], s["y_pct"], s["w_pct"], s["h_pct"])
            check(failures, near(rect, shown(query_window(s["hwnd"]))),
                  f"slot {s} is window {s['hwnd']}'s frame {shown(query_window(s['hwnd']))}, got {rect}")

        statuses = invoke_chain([("check_tiled_windows_status", {"hwnds": hwnds + [0]})], dock_window=dock)[0]
        check(failures, [s["hwnd"] for s in statuses] == hwnds, f"one status per window: {statuses}")
        flags = ("is_closed", "is_minimized", "is_maximized", "is_fullscreen", "is_overlapping_dock")
        check(failures, all(not any(s[f] for f in flags) for s in statuses), f"all tiled and well: {statuses}")

        # Minimised and closed windows read as such.
        invoke_chain([("minimize_window", {"targetHwnd": resizable}), ("close_window", {"targetHwnd": dialog})])
        deadline = time.monotonic() + GONE_TIMEOUT_S
        while invoke_chain([("get_window_z_order", {"hwnds": [dialog]})])[0] and time.monotonic() < deadline:
            time.sleep(0.2)
        statuses = invoke_chain([("check_tiled_windows_status", {"hwnds": [resizable, dialog]})], dock_window=dock)[0]
        check(failures, statuses[0]["is_minimized"] and not statuses[0]["is_closed"], f"minimised: {statuses[0]}")
        check(failures, statuses[1]["is_closed"], f"closed: {statuses[1]}")

        # One window into the whole free area, straight out of the minimised state.
        results = invoke_chain([("activate_and_tile_below", {"targetHwnd": resizable, "position": "top"})],
                               dock_window=dock)
        check(failures, results == [{"ok": True, "thumbnails": {}}], f"activate_and_tile_below answered {results}")
        state = query_window(resizable)
        check(failures, shown(state) == area and not state["minimized"],
              f"the free area {area}, got {shown(state)} (minimised: {state['minimized']})")

        # Spread over the whole work area, the dock's strip included.
        results = invoke_chain([("expand_windows_to_work_area", {"slots": [
            {"hwnd": maximised, "x_pct": 0, "y_pct": 0, "w_pct": 1, "h_pct": 1}]})], dock_window=dock)
        check(failures, results == [True], f"expand_windows_to_work_area answered {results}")
        check(failures, shown(query_window(maximised)) == work, f"the work area {work}, got {shown(query_window(maximised))}")

    return report("tiling", failures)


if __name__ == "__main__":
    sys.exit(main())
