"""`nimbradock serve` of the Windows build: the page and its WebSocket channel on Wine's loopback
(which is the host's), with the same guard, through Winsock. It runs as the console companion,
nimbradock.com, whose standard output a script reads. The scenario itself is the one the Linux
build runs (tests/shell/serve_cli_test.py)."""

import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
driver = os.path.join(here, "..", "..", "shell", "serve_cli_test.py")
scenario = os.path.join(here, "..", "..", "..", "scenarios", "demo.json")
sys.exit(subprocess.call([sys.executable, driver, "wine", os.environ["NIMBRADOCK_CONSOLE"], os.path.abspath(scenario)]))
