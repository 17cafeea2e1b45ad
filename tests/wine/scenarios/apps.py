"""Installed programs and launching with the real calls: shortcuts of ours, written by the
fixture through the shell's IShellLinkW, under the prefix's two Start-menu roots; their icons
through SHGetFileInfoW; and launch_program_at starting a copy of the fixture whose path holds a
space, once through the command interpreter and once by opening a shortcut whose name holds an
&, each window answered and tiled into the area below the dock's strip."""

import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import (FIXTURE_EXE, INVOKE_TIMEOUT_S, NIMBRADOCK_CONSOLE, check, invoke,  # noqa: E402
                         query_window, report)

START_MENU = r"\Microsoft\Windows\Start Menu\Programs"
OURS = "NimbraDock Test"
APP_FOLDER = r"C:\Program Files\NimbraDock Test"
APP = APP_FOLDER + r"\fixture app.exe"
NOTEPAD = r"C:\windows\notepad.exe"
# The fixture built as a GUI program: started by the shell it opens only the windows it describes,
# where the console fixture would also get a console window that could be taken as the new one.
GUI_FIXTURE_EXE = os.path.join(os.path.dirname(FIXTURE_EXE), "nimbradock_fixture_gui.exe")
# The strip of a top dock at 96 DPI, which the tiling area leaves free when no dock window is named.
STRIP = 165


def windows_variable(name):
    done = subprocess.run(["wine", "cmd", "/c", "echo", f"%{name}%"], capture_output=True,
                          timeout=INVOKE_TIMEOUT_S, check=True)
    return done.stdout.decode().strip()


def unix_path(windows_path):
    done = subprocess.run(["winepath", "-u", windows_path], capture_output=True, timeout=INVOKE_TIMEOUT_S,
                          check=True)
    return done.stdout.decode().strip()


def make_shortcut(link, target, arguments=None):
    argv = ["wine", FIXTURE_EXE, "--make-shortcut", link, target]
    if arguments is not None:
        argv.append(arguments)
    done = subprocess.run(argv, capture_output=True, timeout=INVOKE_TIMEOUT_S)
    if done.returncode != 0:
        raise RuntimeError(f"making {link} failed: {done.stderr.decode(errors='replace')}")


def invoke_leaving_programs(command, args):
    """Like invoke, with the output in files: a program the command starts may keep whatever
    it was handed open, and nothing here waits for it to end."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(["wine", NIMBRADOCK_CONSOLE, "invoke", command, json.dumps(args)], stdout=out,
                              stderr=err, timeout=INVOKE_TIMEOUT_S)
        out.seek(0)
        err.seek(0)
        if done.returncode != 0:
            raise RuntimeError(f"invoke {command} exited {done.returncode}: {err.read().decode(errors='replace')}")
        return json.loads(out.read())


def png_size(url):
    """(width, height) of a PNG data URL, or None when it is not one."""
    prefix = "data:image/png;base64,"
    if not isinstance(url, str) or not url.startswith(prefix):
        return None
    data = base64.b64decode(url[len(prefix):], validate=True)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def window_title(hwnd):
    for record in invoke("get_windows", {"includeThumbnails": False}):
        if record["hwnd"] == hwnd:
            return record["title"]
    return None


def check_launch(failures, what, command, title):
    hwnd = invoke_leaving_programs("launch_program_at", {"cmd": command})
    check(failures, isinstance(hwnd, int) and hwnd > 0, f"{what}: answered {hwnd}")
    if not isinstance(hwnd, int) or hwnd <= 0:
        return
    check(failures, window_title(hwnd) == title, f"{what}: window {hwnd} is {window_title(hwnd)!r}, not {title!r}")
    state = query_window(hwnd)
    work = state["work"]
    free_area = [work[0], work[1] + STRIP, work[2], work[3]]
    check(failures, state["rect"] == free_area, f"{what}: window at {state['rect']}, expected {free_area}")
    invoke("close_window", {"targetHwnd": hwnd})


def main():
    failures = []
    all_users = windows_variable("ProgramData") + START_MENU
    current_user = windows_variable("APPDATA") + START_MENU
    ours = [unix_path(all_users + "\\" + OURS), unix_path(current_user + "\\" + OURS), unix_path(APP_FOLDER)]
    try:
        os.makedirs(ours[2], exist_ok=True)
        shutil.copyfile(GUI_FIXTURE_EXE, os.path.join(ours[2], "fixture app.exe"))
        for name, title in (("by path", "Launched by path"), ("by shortcut", "Launched by shortcut")):
            with open(os.path.join(ours[2], f"window {name}.json"), "w") as description:
                json.dump([{"title": title, "x": 150, "y": 250, "width": 500, "height": 350}], description)

        shortcuts = {
            "notepad": (all_users, r"Notepad Here.lnk", NOTEPAD, None),
            "shared": (all_users, r"Shared Name.lnk", NOTEPAD, None),
            "shared_user": (current_user, r"shared name.lnk", NOTEPAD, None),
            "uninstall": (current_user, r"Uninstall Fixture.lnk", NOTEPAD, None),
            "tools": (current_user, r"Tools & Extras.lnk", APP, f'"{APP_FOLDER}\\window by shortcut.json"'),
            "four": (all_users, r"1\2\3\Four Deep.lnk", NOTEPAD, None),
            "five": (all_users, r"1\2\3\4\Five Deep.lnk", NOTEPAD, None),
        }
        path = {key: f"{root}\\{OURS}\\{name}" for key, (root, name, _, _) in shortcuts.items()}
        for key, (_, _, target, arguments) in shortcuts.items():
            make_shortcut(path[key], target, arguments)

        # The catalogue: ours among whatever the prefix has, in order, each once.
        listed = invoke("list_installed_apps")
        mine = [app for app in listed if f"\\{OURS}\\" in app["path"]]
        expected = [{"name": "Four Deep", "path": path["four"]},
                    {"name": "Notepad Here", "path": path["notepad"]},
                    {"name": "Shared Name", "path": path["shared"]},
                    {"name": "Tools & Extras", "path": path["tools"]}]
        check(failures, mine == expected, f"listed {json.dumps(mine, indent=1)}\nexpected {json.dumps(expected, indent=1)}")
        keys = [app["name"].lower().encode() for app in listed]
        check(failures, keys == sorted(keys), "the whole list is not sorted by lower-cased name")

        # Icons: the shell's icon of a shortcut to a program with one, once per path.
        icons = invoke("get_app_icons", {"paths": [path["notepad"], path["notepad"], path["five"] + ".gone"]})
        check(failures, list(icons) == [path["notepad"]], f"icons for {list(icons)}")
        check(failures, png_size(icons.get(path["notepad"])) == (32, 32),
              f"the shortcut's icon is not a 32 x 32 PNG data URL: {str(icons.get(path['notepad']))[:60]}")

        # Launching: through the interpreter (the text begins with a quote, so it goes as it is),
        # and a catalogue shortcut whose name holds an & opened by the shell itself.
        check_launch(failures, "a quoted program path with a space",
                     f'"{APP}" "{APP_FOLDER}\\window by path.json"', "Launched by path")
        check_launch(failures, "the shortcut Tools & Extras", path["tools"], "Launched by shortcut")
        check(failures, invoke("launch_program_at", {"cmd": "   "}) == 0, "a blank command started something")
    finally:
        for folder in ours:
            shutil.rmtree(folder, ignore_errors=True)
    return report("apps", failures)


if __name__ == "__main__":
    sys.exit(main())
