"""The Windows installer under Wine, as a user without administrator rights runs it: silently
(/S) into a temporary folder (/D=), it installs the programs and the uninstaller, adds the
Start-menu shortcut and registers the uninstaller under the user's installed programs. Installing
again while the installed dock runs (the updater's case: the dock is still up when the verified
release's installer starts) succeeds and leaves the new program in place. Then the updater's whole
way: this installer, signed and served as a release over HTTPS, is checked, downloaded, verified
and run silently over the installed program by the Windows build's updater. The uninstaller, also
silent, removes the programs, the shortcut and the registration."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "updater"))
from https_scenarios import Releases, make_key, run_probe, start_server, stop_server  # noqa: E402
from wine_driver import (START_TIMEOUT_S, check, fixture_command, probe_authority, report,  # noqa: E402
                         windows_path)

SKIPPED = 77
PRODUCT = "NimbraDock"
PROGRAMS = ["nimbradock.exe", "nimbradock.com"]
UNINSTALLER = f"Uninstall {PRODUCT}.exe"
UNINSTALL_KEY = rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{PRODUCT}"
MESSAGE_BOX_CLASS = "#32770"
# The uninstaller copies itself to the temporary folder and runs from there, so the program that
# Wine waits for ends before the removal does: its result is polled for.
UNINSTALL_WAIT_S = 60
# No menu entries on the host for the shortcuts the installer makes.
ENV = dict(os.environ, WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "") + ";winemenubuilder.exe=d")


def wine(*argv, timeout=START_TIMEOUT_S):
    return subprocess.run(["wine", *argv], capture_output=True, timeout=timeout, env=ENV)


def start_menu_shortcut():
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    return glob.glob(os.path.join(users, "*", "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                  f"{PRODUCT}.lnk"))


def registered():
    return wine("reg", "query", UNINSTALL_KEY, "/v", "UninstallString").returncode == 0


def wait_for_dock_message(process):
    """True once the installed dock shows its start-up message (no WebView2 under Wine): it is up and
    its program file is in use."""
    deadline = time.monotonic() + START_TIMEOUT_S
    while time.monotonic() < deadline and process.poll() is None:
        try:
            windows = fixture_command("--find", PRODUCT, timeout=30)
        except subprocess.TimeoutExpired:
            continue
        if any(w["class"] == MESSAGE_BOX_CLASS for w in windows):
            return True
        time.sleep(0.5)
    return False


def stop(process):
    process.kill()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass


def update_through_the_updater(failures, installer, target, work):
    """The installer as a signed release, installed over `target` by the updater probe, which the
    Windows build makes with the installer: without it this part of the scenario fails."""
    probe = os.environ.get("NIMBRADOCK_UPDATER_PROBE", "")
    if not os.path.isfile(probe):
        check(failures, False, f"the updater's installation not tried: no updater probe at {probe!r} "
                               "(build the windows preset's updater_probe)")
        return
    version = os.path.basename(installer)[len("nimbradock-setup-"):-len(".exe")]
    os.makedirs(os.path.join(work, "served"))
    os.makedirs(os.path.join(work, "downloads"))
    secret, public_text = make_key(work, "release")
    with open(installer, "rb") as f:
        releases = Releases(os.path.join(work, "served"), "windows-x86_64", f.read(), "localhost")
    releases.publish("release", secret, version=version)
    ca_file = os.path.join(work, "ca.pem")
    server, port = start_server(releases.root, ca_file)
    trusted = False
    try:
        releases.set_port(port)
        probe_authority(probe, "trust-ca")(ca_file)
        trusted = True
        program = os.path.join(target, "nimbradock.exe")
        before = os.stat(program).st_ino
        # Once the release is checked, another program is put in the download's place, by rename
        # and by writing over it: the held download lets neither happen, and the checked
        # installer is the one that runs.
        unsigned = os.path.join(work, "unsigned.exe")
        with open(unsigned, "wb") as f:
            f.write(b"MZ not the signed installer")
        options = {
            "--endpoint": releases.endpoint("release"), "--key": public_text, "--version": "0.0.1",
            "--platform": "windows-x86_64", "--downloads": windows_path(os.path.join(work, "downloads")),
            "--program": windows_path(program), "--swap-after-check": windows_path(unsigned)}
        result, events = run_probe(["wine", probe], "install", options)
        # Wine's TLS now and then fails the handshake with the local server (WinHTTP error 12157,
        # a secure channel error) before anything of the release is fetched; what this part checks
        # comes after the check, so such a run is tried again, at most twice, and said so.
        for _ in range(2):
            if "WinHTTP error 12157" not in str(result.get("error", "")):
                break
            print("installer: Wine's TLS handshake failed before the check (WinHTTP error 12157); trying again")
            result, events = run_probe(["wine", probe], "install", options)
        check(failures, result == {"result": None}, f"the updater's installation answered {result}")
        swaps = [event for event in events if event["event"] == "Swap"]
        check(failures, swaps == [{"event": "Swap", "renamed": False, "written": False}],
              f"the checked download could be swapped: {swaps}")
        events = [event for event in events if event["event"] != "Swap"]
        check(failures, events[-1:] == [{"event": "Finished"}], f"the updater's download ended with {events[-1:]}")
        check(failures, os.path.isfile(program) and os.stat(program).st_ino != before,
              "the updater's installation did not write a new nimbradock.exe")
        left = os.listdir(os.path.join(work, "downloads"))
        check(failures, left == [], f"the updater left its download behind: {left}")
    finally:
        if trusted:
            probe_authority(probe, "distrust-ca")(ca_file)
        stop_server(server)


def main():
    installers = sorted(glob.glob(os.path.join(os.environ.get("NIMBRADOCK_INSTALLER_DIR", ""),
                                               "nimbradock-setup-*.exe")))
    if not installers:
        print("skipped: no installer (cmake --build --preset windows --target installer)")
        return SKIPPED
    installer = installers[-1]
    failures = []
    folder = tempfile.mkdtemp(prefix="nimbradock-install-")
    target = os.path.join(folder, PRODUCT)
    try:
        done = wine(installer, "/S", "/D=" + windows_path(target))
        check(failures, done.returncode == 0, f"the silent install exited {done.returncode}")
        for name in PROGRAMS + ["WebView2Loader.dll", "nimbradock.ico", UNINSTALLER]:
            check(failures, os.path.isfile(os.path.join(target, name)), f"{name} was not installed")
        check(failures, len(start_menu_shortcut()) == 1, f"Start-menu shortcut: {start_menu_shortcut()}")
        check(failures, registered(), "the uninstaller is not registered")

        if failures:
            return report("installer", failures)

        # Again over a running dock.
        dock = subprocess.Popen(["wine", os.path.join(target, "nimbradock.exe")], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=ENV)
        try:
            check(failures, wait_for_dock_message(dock), "the installed dock did not start")
            # The installer keeps its files' times, so a new file is told by its identity.
            before = os.stat(os.path.join(target, "nimbradock.exe")).st_ino
            done = wine(installer, "/S", "/D=" + windows_path(target))
            check(failures, done.returncode == 0, f"installing over the running dock exited {done.returncode}")
            program = os.path.join(target, "nimbradock.exe")
            check(failures, os.path.isfile(program) and os.stat(program).st_ino != before,
                  "installing over the running dock did not write a new nimbradock.exe")
        finally:
            stop(dock)

        update_through_the_updater(failures, installer, target, os.path.join(folder, "release"))

        uninstaller = os.path.join(target, UNINSTALLER)
        check(failures, os.path.isfile(uninstaller), f"{UNINSTALLER} is gone after the installs over the first one")
        if os.path.isfile(uninstaller):
            done = wine(uninstaller, "/S")
            check(failures, done.returncode == 0, f"the silent uninstall exited {done.returncode}")
            deadline = time.monotonic() + UNINSTALL_WAIT_S
            while time.monotonic() < deadline and (os.path.exists(target) or start_menu_shortcut()):
                time.sleep(0.5)
            left = os.listdir(target) if os.path.exists(target) else []
            check(failures, left == [], f"the uninstaller left {left}")
            check(failures, start_menu_shortcut() == [], "the uninstaller left the Start-menu shortcut")
            check(failures, not registered(), "the uninstaller left its registration")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return report("installer", failures)


if __name__ == "__main__":
    sys.exit(main())
