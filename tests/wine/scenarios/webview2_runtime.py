"""A Windows without the Microsoft Edge WebView2 Runtime (Wine has none), and how the user hears of
it from the installer and from the dock, in the same words.

The installer's detection, run by webview2_detection.exe (a test program made from the installer's
own include file), finds no runtime; it finds one once the test registers a version the way
Microsoft's installer does (per user, or per machine in either registry view), and none for an
empty version or "0.0.0.0", or once the registration is gone again.

The dock then stops with a message box in the installer's words: the runtime is not installed, and
Microsoft gives it for free; it offers Yes / No to open Microsoft's WebView2 page, and standard error
says the same with the page's https address. No opens nothing; Yes opens the page in the user's
browser (here a stand-in that writes down the address it was given).

An interactive install says the same and offers to install the runtime. Declined, it offers
Microsoft's page instead. Accepted, it runs Windows PowerShell, which under Wine is a stub that does
nothing: the installer finds no runtime afterwards, says so, and offers the page. Either way the
dock is installed (and is uninstalled again here)."""

import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wine_driver import (FIXTURE_EXE, IDNO, IDYES, MESSAGE_BOX_CLASS, NIMBRADOCK_EXE,  # noqa: E402
                         START_TIMEOUT_S, answer_message_box, check, fixture_command, report,
                         wait_for_message_box, windows_path)

SKIPPED = 77
TITLE = "NimbraDock"
CLIENT_KEY = r"Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
PAGE = "https://developer.microsoft.com/microsoft-edge/webview2/"
# Wine's winebrowser, which opens https addresses for the Windows shell, tries these host programs.
BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"
OPEN_WAIT_S = 30
SETUP_TITLE = "NimbraDock Setup"
IDOK = 1  # also the installer's Install and Close buttons
UNINSTALLER = "Uninstall NimbraDock.exe"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NimbraDock"
UNINSTALL_WAIT_S = 60
# No menu entries on the host for the shortcut the installer makes.
ENV = dict(os.environ, WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "") + ";winemenubuilder.exe=d")

# (where the runtime is registered: root and registry view, its "pv" value, what is found)
DETECTION_CASES = [
    (None, None, None, "missing"),
    ("HKCU", None, "120.0.2210.91", "present 120.0.2210.91"),
    ("HKCU", None, "0.0.0.0", "missing"),
    ("HKCU", None, "", "missing"),
    ("HKLM", "32", "119.0.2151.97", "present 119.0.2151.97"),
    ("HKLM", "64", "118.0.2088.76", "present 118.0.2088.76"),
    (None, None, None, "missing"),
]


def reg(*argv):
    return subprocess.run(["wine", "reg", *argv], capture_output=True, text=True, timeout=START_TIMEOUT_S)


def registry_view(view):
    return [f"/reg:{view}"] if view else []


def detect(program, work):
    """Runs the installer's detection; gives its exit code and its report's lines."""
    report_file = os.path.join(work, "detection.txt")
    if os.path.exists(report_file):
        os.remove(report_file)
    done = subprocess.run(["wine", program, "/REPORT=" + windows_path(report_file)], capture_output=True,
                          timeout=START_TIMEOUT_S)
    lines = []
    if os.path.exists(report_file):
        with open(report_file, encoding="utf-8-sig", errors="replace") as written:
            lines = written.read().splitlines()
    return done.returncode, lines


def check_detection(failures, program, work):
    """The detection's cases; gives the installer's words for a missing runtime (the report's
    second and third lines) and its page."""
    words = None
    for root, view, version, expected in DETECTION_CASES:
        key = f"{root}\\{CLIENT_KEY}" if root else None
        try:
            if key:
                added = reg("add", key, "/v", "pv", "/t", "REG_SZ", "/d", version, "/f", *registry_view(view))
                check(failures, added.returncode == 0, f"cannot register the runtime in {key}: {added.stderr}")
                if view:
                    # Only then does the case show that the detection reads this view.
                    other = reg("query", key, "/v", "pv", *registry_view("64" if view == "32" else "32"))
                    check(failures, other.returncode != 0, f"{key}: the {view}-bit view's value shows in the other")
            code, lines = detect(program, work)
        finally:
            if key:
                reg("delete", key, "/f", *registry_view(view))
        where = f"{key} (view {view or 'default'}) pv={version!r}" if key else "nothing registered"
        check(failures, lines[:1] == [expected], f"{where}: the detection reported {lines[:1]}, expected {expected!r}")
        check(failures, code == (0 if expected.startswith("present") else 1), f"{where}: exit code {code}")
        if len(lines) >= 4:
            words = lines[1:4]
    return words


def browser_setting():
    done = reg("query", BROWSER_KEY, "/v", "Browsers")
    for line in done.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == "Browsers":
            return parts[2]
    return None


def stand_in_browser(work):
    """A host program that writes down the address it is asked to open."""
    opened = os.path.join(work, "opened.txt")
    script = os.path.join(work, "browser.sh")
    with open(script, "w", encoding="utf-8") as out:
        out.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{opened}"\n')
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    return script, opened


def run_dock(failures, answer, words, opened):
    """Starts the dock, checks its box and answers it; gives its standard error."""
    missing, needed, page = words
    process = subprocess.Popen(["wine", NIMBRADOCK_EXE], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    err = b""
    try:
        windows = wait_for_message_box(process, TITLE)
        check(failures, windows is not None, "no start-up failure message box appeared")
        for box in (w for w in windows or [] if w["class"] == MESSAGE_BOX_CLASS):
            dialog = fixture_command("--dialog", str(box["hwnd"]))
            text = dialog["text"]
            check(failures, missing in text and needed in text, f"the box does not say the installer's words: {text!r}")
            check(failures, "WebView2 page" in text, f"the box does not offer Microsoft's page: {text!r}")
            check(failures, button_ids(dialog) == [IDYES, IDNO],
                  f"the box's buttons are {dialog['buttons']}, expected Yes and No")
            check(failures, answer_message_box(box["hwnd"], answer), f"the box's button {answer} cannot be pressed")
        _, err = process.communicate(timeout=START_TIMEOUT_S)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    text = err.decode(errors="replace").replace("\r", "")
    check(failures, process.returncode not in (0, None), f"exit code {process.returncode}, expected a failure")
    for sentence in (missing, needed, page):
        check(failures, sentence in text, f"standard error lacks {sentence!r}: {text!r}")
    check(failures, "cannot open" not in text, f"the page could not be opened: {text!r}")
    shown = opened_addresses(opened, wait=answer == IDYES)
    expected = [PAGE] if answer == IDYES else []
    check(failures, shown == expected, f"answering {'Yes' if answer == IDYES else 'No'} opened {shown}")
    return text


def wait_for_dialog(process, title, wanted):
    """The first dialog titled `title` for which wanted(dialog) holds, as
    (hwnd, dialog), while `process` runs; None when none comes up in time."""
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline and process.poll() is None:
        try:
            windows = fixture_command("--find", title, timeout=30)
            for window in windows:
                if window["class"] == MESSAGE_BOX_CLASS:
                    dialog = fixture_command("--dialog", str(window["hwnd"]), timeout=30)
                    if wanted(dialog):
                        return window["hwnd"], dialog
        except subprocess.TimeoutExpired:
            pass
        time.sleep(0.5)
    return None


def fixture_press(hwnd, button):
    subprocess.run(["wine", FIXTURE_EXE, "--press", str(hwnd), str(button)], capture_output=True, timeout=60)


def button_ids(dialog):
    return sorted(b["id"] for b in dialog["buttons"])


def install_interactively(failures, installer, target, words, opened, accept):
    """One interactive install into `target`, answering the runtime's offer with `accept` and the
    page's offer with Yes."""
    missing, needed, page = words
    answer = "Yes" if accept else "No"
    process = subprocess.Popen(["wine", installer, "/D=" + windows_path(target)], env=ENV)
    try:
        # The installer's window is titled after its page, its message boxes after the program.
        main_window = wait_for_dialog(process, SETUP_TITLE + ": Installation Folder", lambda d: IDOK in button_ids(d))
        check(failures, main_window is not None, "the installer's window did not appear")
        if main_window is None:
            return
        fixture_press(main_window[0], IDOK)  # Install
        offer = wait_for_dialog(process, SETUP_TITLE, lambda d: button_ids(d) == [IDYES, IDNO])
        check(failures, offer is not None, "the installer did not offer the runtime")
        if offer is None:
            return
        text = offer[1]["text"]
        check(failures, missing in text and needed in text, f"the installer's offer does not say {words[:2]}: {text!r}")
        answer_message_box(offer[0], IDYES if accept else IDNO)
        if accept:
            failed = wait_for_dialog(process, SETUP_TITLE, lambda d: button_ids(d) == [IDOK])
            check(failures, failed is not None and "still not found" in failed[1]["text"],
                  f"after Wine's PowerShell, the installer said {failed and failed[1]['text']!r}")
            if failed:
                answer_message_box(failed[0], IDOK)
        page_offer = wait_for_dialog(process, SETUP_TITLE,
                                     lambda d: button_ids(d) == [IDYES, IDNO] and page in d["text"])
        check(failures, page_offer is not None, f"answering {answer}, the installer did not offer Microsoft's page")
        if page_offer:
            answer_message_box(page_offer[0], IDYES)
            shown = opened_addresses(opened, wait=True)
            check(failures, shown == [page], f"answering {answer}, then Yes to the page: it opened {shown}")
        # The last page: Close.
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline and process.poll() is None:
            fixture_press(main_window[0], IDOK)
            time.sleep(1)
        check(failures, process.poll() == 0, f"answering {answer}, the installer ended with {process.poll()}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    check(failures, os.path.isfile(os.path.join(target, "nimbradock.exe")),
          f"answering {answer}: the dock is not installed")
    uninstaller = os.path.join(target, UNINSTALLER)
    if os.path.isfile(uninstaller):
        subprocess.run(["wine", uninstaller, "/S"], capture_output=True, timeout=START_TIMEOUT_S, env=ENV)
        deadline = time.monotonic() + UNINSTALL_WAIT_S
        while time.monotonic() < deadline and os.path.exists(target):
            time.sleep(0.5)
    check(failures, not os.path.exists(target), f"answering {answer}: the uninstaller left {target}")
    check(failures, reg("query", UNINSTALL_KEY).returncode != 0, f"answering {answer}: the registration is left")


def opened_addresses(opened, wait=False):
    """What the stand-in browser was asked to open since last asked (the record is then removed);
    with `wait`, waits a while for it to be asked."""
    deadline = time.monotonic() + (OPEN_WAIT_S if wait else 0)
    while time.monotonic() < deadline and not os.path.exists(opened):
        time.sleep(0.5)
    if not os.path.exists(opened):
        return []
    with open(opened, encoding="utf-8") as f:
        shown = f.read().split()
    os.remove(opened)
    return shown


def main():
    program = os.environ.get("NIMBRADOCK_RUNTIME_DETECTION", "")
    if not os.path.isfile(program):
        print("skipped: no detection program (build the windows preset with NSIS installed)")
        return SKIPPED
    failures = []
    work = tempfile.mkdtemp(prefix="nimbradock-webview2-")
    before = browser_setting()
    try:
        words = check_detection(failures, program, work)
        check(failures, words is not None and words[2] == PAGE, f"the installer's words: {words}")
        if words is None:
            return report("webview2_runtime", failures)
        print("the installer's words:", words)

        browser, opened = stand_in_browser(work)
        set_browser = reg("add", BROWSER_KEY, "/v", "Browsers", "/d", browser, "/f")
        check(failures, set_browser.returncode == 0, f"cannot set the stand-in browser: {set_browser.stderr}")
        for answer in (IDNO, IDYES):
            text = run_dock(failures, answer, words, opened)
        print(f"standard error: {text.strip()}")

        installers = sorted(glob.glob(os.path.join(os.environ.get("NIMBRADOCK_INSTALLER_DIR", ""),
                                                   "nimbradock-setup-*.exe")))
        if not installers:
            print("the interactive install not tried: no installer (cmake --build --preset windows --target installer)")
        for accept in (False, True):
            if installers:
                install_interactively(failures, installers[-1], os.path.join(work, f"installed-{accept}"), words,
                                      opened, accept)
    finally:
        if before is None:
            reg("delete", BROWSER_KEY, "/v", "Browsers", "/f")
        else:
            reg("add", BROWSER_KEY, "/v", "Browsers", "/d", before, "/f")
        shutil.rmtree(work, ignore_errors=True)
    return report("webview2_runtime", failures)


if __name__ == "__main__":
    sys.exit(main())
