"""The updater against a real HTTPS server on loopback with its own certificate authority: a good
release is verified and handed to the install step; a flipped byte, a truncated download, a
signature by another key, a signature of the legacy form (real or forged), an older release, a manifest that is not JSON, a server that stalls
past the time-out, and a server whose certificate is not trusted are each refused with their
error, and nothing is installed.

Run on Linux with the Linux probe (the authority is passed as a CA file), or imported by the Wine
scenario with the Windows probe (the authority is added to the user's root store).

Usage: https_scenarios.py PROBE        exit 0 when every case holds, 1 otherwise"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIGN = os.path.join(HERE, "..", "..", "scripts", "sign-release.py")
SERVER = os.path.join(HERE, "release_server.py")
# Debian's interpreter, which has Debian's python3-cryptography (scripts/install-deps.sh).
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
RUNNING = "0.1.4"
PROBE_TIMEOUT_S = 180
# Far above a 1.5 s limit plus a program's start under Wine, far below the transports' own
# limits for an answer (30 s and more).
STALL_GIVEN_UP_WITHIN_S = 20


def sign(*args):
    subprocess.run([PYTHON, SIGN, *args], check=True, capture_output=True)


def make_key(folder, name):
    secret, public = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pub")
    done = subprocess.run([PYTHON, SIGN, "keygen", "--secret-key", secret, "--public-key", public, "--no-passphrase"],
                          check=True, capture_output=True, text=True)
    return secret, done.stdout.strip()


class Releases:
    """The served folder: one release per case under ROOT/CASE/, with its manifest at
    ROOT/CASE/updates/latest.json."""

    def __init__(self, root, platform, content, host):
        self.root, self.platform, self.content, self.host = root, platform, content, host
        self.port = None

    def endpoint(self, case, prefix=""):
        return f"https://{self.host}:{self.port}{prefix}/{case}/updates/latest.json"

    def publish(self, case, key, version="0.2.0", served=None, url_prefix=""):
        folder = os.path.join(self.root, case)
        os.makedirs(os.path.join(folder, "updates"))
        release = os.path.join(folder, "release.bin")
        with open(release, "wb") as f:
            f.write(self.content)
        manifest = os.path.join(folder, "updates", "latest.json")
        url = f"https://{self.host}:{{port}}{url_prefix}/{case}/release.bin"
        sign("release", "--secret-key", key, "--version", version, "--platform", self.platform, "--url", url,
             "--manifest", manifest, release)
        if served is not None:
            with open(release, "wb") as f:
                f.write(served)

    def sign_with(self, case, signature):
        manifest = os.path.join(self.root, case, "updates", "latest.json")
        with open(manifest, encoding="utf-8") as f:
            text = json.load(f)
        text["platforms"][self.platform]["signature"] = signature
        with open(manifest, "w", encoding="utf-8") as f:
            json.dump(text, f)

    def set_port(self, port):
        self.port = port
        for case in os.listdir(self.root):
            manifest = os.path.join(self.root, case, "updates", "latest.json")
            if os.path.exists(manifest):
                with open(manifest, encoding="utf-8") as f:
                    text = f.read()
                with open(manifest, "w", encoding="utf-8") as f:
                    f.write(text.replace("{port}", str(port)))


def legacy_signature(secret_path, content, version, platform, forged=False):
    """A signature file of the legacy form: Ed25519 over the whole file rather than its hash, made
    with the secret key of `secret_path` (an unencrypted one), or 64 bytes of nothing carrying its
    key id when `forged`."""
    from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
    with open(secret_path, encoding="utf-8") as f:
        body = base64.b64decode(f.read().splitlines()[1])[54:]
    key_id, private = body[:8], Ed25519PrivateKey.from_private_bytes(body[8:40])
    signature = bytes(64) if forged else private.sign(content)
    trusted = f"timestamp:1700000000\tfile:release.bin\tversion:{version}\tplatform:{platform}"
    comment_signature = private.sign(signature + trusted.encode())
    return (f"untrusted comment: legacy\n{base64.b64encode(b'Ed' + key_id + signature).decode()}\n"
            f"trusted comment: {trusted}\n{base64.b64encode(comment_signature).decode()}\n")


def start_server(root, ca_file):
    """The release server serving `root`, with its authority's certificate written to `ca_file`;
    returns the process and its port."""
    server = subprocess.Popen([PYTHON, SERVER, root, ca_file, "600"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    return server, int(server.stdout.readline())


def stop_server(server):
    server.stdin.close()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def run_probe(probe, command, options):
    argv = list(probe) + [command]
    for key, value in options.items():
        argv += [key, value]
    done = subprocess.run(argv, capture_output=True, text=True, timeout=PROBE_TIMEOUT_S)
    lines = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
    if not lines:
        return {"error": f"the probe printed nothing (exit {done.returncode}): {done.stderr[-2000:]}"}, []
    return lines[-1], [line for line in lines if "event" in line]


def run_scenarios(probe, platform, host_path=lambda path: path, trust=None, distrust=None, host="127.0.0.1"):
    """`probe` is the argv of the probe; `host_path` turns a path of this machine into one the
    probe reads (Wine's Z: drive); `trust(ca_file)` makes the probe's platform trust the test
    authority, or None to pass it as a CA file; `distrust(ca_file)` undoes that at the end; `host`
    is the server's name in the addresses (its certificate holds 127.0.0.1 and localhost)."""
    failures = []
    work = tempfile.mkdtemp(prefix="nimbradock-updater-https-")
    server = None
    trusted = None
    try:
        content = bytes((i * 7919) % 251 for i in range(300_000))
        secret, public_text = make_key(work, "release")
        other_secret, _ = make_key(work, "other")
        releases = Releases(os.path.join(work, "served"), platform, content, host)
        os.makedirs(releases.root)
        flipped = bytearray(content)
        flipped[123_456] ^= 0x01
        releases.publish("good", secret)
        releases.publish("flipped", secret, served=bytes(flipped))
        releases.publish("cut-off", secret, url_prefix="/truncated")
        releases.publish("short", secret, served=content[:200_000])
        releases.publish("other-key", other_secret)
        releases.publish("older", secret, version="0.1.0")
        # The legacy form over a release far over 64 KiB: a real signature, and a forged one.
        releases.publish("legacy", secret)
        releases.sign_with("legacy", legacy_signature(secret, content, "0.2.0", platform))
        releases.publish("legacy-forged", secret)
        releases.sign_with("legacy-forged", legacy_signature(secret, content, "0.2.0", platform, forged=True))
        os.makedirs(os.path.join(releases.root, "not-json", "updates"))
        with open(os.path.join(releases.root, "not-json", "updates", "latest.json"), "w") as f:
            f.write("<html><body>502 Bad Gateway</body></html>")

        ca_file = os.path.join(work, "ca.pem")
        server, port = start_server(releases.root, ca_file)
        releases.set_port(port)
        if trust:
            trust(ca_file)
            trusted = ca_file

        def probe_run(command, case, prefix="", ca=True, timeout_ms="20000"):
            run_name = f"{case}-{command}-{'ca' if ca else 'no-ca'}"
            downloads = os.path.join(work, "downloads", run_name)
            installed = os.path.join(work, "installed", run_name)
            os.makedirs(downloads)
            os.makedirs(installed)
            options = {"--endpoint": releases.endpoint(case, prefix), "--key": public_text, "--version": RUNNING,
                       "--platform": platform, "--downloads": host_path(downloads),
                       "--installed": host_path(installed), "--timeout-ms": timeout_ms}
            if ca and not trust:
                options["--ca-file"] = ca_file
            result, events = run_probe(probe, command, options)
            return result, events, os.listdir(downloads), os.listdir(installed), installed

        # A good release: offered, downloaded with progress, verified and handed to the install step.
        result, _, _, _, _ = probe_run("check", "good")
        check(failures, result == {"result": {"version": "0.2.0"}}, f"good release: check answered {result}")
        result, events, downloads, installed, folder = probe_run("install", "good")
        check(failures, result == {"result": None}, f"good release: install answered {result}")
        check(failures, installed == ["installed-release"], f"good release: installed {installed}")
        if installed == ["installed-release"]:
            with open(os.path.join(folder, "installed-release"), "rb") as f:
                check(failures, f.read() == content, "good release: the installed file is not the release")
        check(failures, events[:1] == [{"event": "Started", "contentLength": len(content)}] and
              events[-1:] == [{"event": "Finished"}], f"good release: events {events[:1]} ... {events[-1:]}")
        check(failures, sum(e.get("chunkLength", 0) for e in events) == len(content),
              "good release: the progress events do not add up to the release's size")
        check(failures, downloads == [], f"good release: the download was left behind: {downloads}")

        refused = [
            ("flipped", "install", "", "release 0.2.0 refused: the release's signature does not match the file"),
            ("cut-off", "install", "", "release 0.2.0 refused: the download "),
            ("short", "install", "", "release 0.2.0 refused: the download failed: the server offers 200000 bytes"),
            ("other-key", "install", "", "release 0.2.0 refused: it is signed by another key"),
            ("legacy", "install", "",
             "release 0.2.0 refused: legacy signatures are not accepted; sign with the prehashed form"),
            ("legacy-forged", "install", "",
             "release 0.2.0 refused: legacy signatures are not accepted; sign with the prehashed form"),
            ("not-json", "check", "", "the release manifest is not valid JSON"),
            ("stalled", "check", "/stall", "the update check timed out after 1500 ms"),
        ]
        for case, command, prefix, expected in refused:
            started = time.monotonic()
            result, events, downloads, installed, _ = probe_run(command, case, prefix, timeout_ms="1500")
            # The limit holds for the whole request, the wait for the answer's headers included: a
            # stalled server is given up on after 1.5 s, not after a transport's own default limit.
            taken = time.monotonic() - started
            check(failures, taken < STALL_GIVEN_UP_WITHIN_S,
                  f"{case}: the probe took {taken:.0f} s with a limit of 1.5 s")
            error = result.get("error", "")
            check(failures, error.startswith(expected), f"{case}: expected an error starting {expected!r}, got {result}")
            check(failures, installed == [] and downloads == [], f"{case}: left {installed} installed, {downloads} downloaded")

        result, _, _, installed, _ = probe_run("install", "older")
        check(failures, result == {"error": "no update offered"}, f"older release: {result}")
        check(failures, installed == [], "older release: something was installed")
        result, _, _, _, _ = probe_run("check", "older")
        check(failures, result == {"result": None}, f"older release: the check answered {result}")

        if not trust:
            result, _, _, _, _ = probe_run("check", "good", ca=False)
            check(failures, "certificate" in result.get("error", "").lower(),
                  f"untrusted server: expected a certificate error, got {result}")
    finally:
        if trusted and distrust:
            distrust(trusted)
        if server:
            stop_server(server)
        shutil.rmtree(work, ignore_errors=True)
    return failures


def check(failures, condition, message):
    if not condition:
        failures.append(message)


def main():
    platform = "windows-x86_64" if sys.argv[1].endswith(".exe") else "linux-x86_64"
    failures = run_scenarios([sys.argv[1]], platform)
    for failure in failures:
        print(f"FAIL {failure}")
    print("updater https scenarios: " + ("ok" if not failures else f"{len(failures)} failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
