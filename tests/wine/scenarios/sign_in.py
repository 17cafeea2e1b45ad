"""The browser sign-in of the Windows build: nimbradock.com serves the sign-in page on Wine's
loopback (which is the host's), opens it through the shell, which Wine hands to the host's
xdg-open, and answers the tokens the page posts back. The scenario itself is the one the Linux
build runs (tests/browser_auth/cli_sign_in.py)."""

import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
driver = os.path.join(here, "..", "..", "browser_auth", "cli_sign_in.py")
sys.exit(subprocess.call([sys.executable, driver, "wine", os.environ["NIMBRADOCK_CONSOLE"], "invoke"]))
