"""The Windows build's updater under Wine, over WinHTTP, against the same loopback release server
as the Linux tests: the test's certificate authority goes into the user's root store (WinHTTP
takes no CA file), and the cases of tests/updater/https_scenarios.py run through the Windows
probe: a good release is checked, downloaded with progress, verified and handed to the install
step; the broken ones are refused with their error and nothing is installed. The authority is
taken out of the store again at the end."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "..", "updater"))
from https_scenarios import run_scenarios  # noqa: E402
from wine_driver import probe_authority, report, windows_path  # noqa: E402

SKIPPED = 77


def main():
    probe = os.environ.get("NIMBRADOCK_UPDATER_PROBE", "")
    if not os.path.isfile(probe):
        print(f"skipped: {probe or 'the updater probe'} does not exist (build the windows preset's updater_probe)")
        return SKIPPED

    # By name: Wine's check of the certificate's names does not match an address against its IP
    # address entries, only host names.
    failures = run_scenarios(["wine", probe], "windows-x86_64", host_path=windows_path,
                             trust=probe_authority(probe, "trust-ca"), distrust=probe_authority(probe, "distrust-ca"),
                             host="localhost")
    return report("updater", failures)


if __name__ == "__main__":
    sys.exit(main())
