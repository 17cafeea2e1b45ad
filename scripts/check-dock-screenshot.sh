#!/usr/bin/env bash
# Starts the built dock the way the README's start command does, on a private Xvfb and without
# rebuilding, and checks that its screenshot shows the page: the start script already waits until
# the page has asked for the windows, and the bar's strip must then hold a rendered page (text,
# icons and pictures give it many colours; a window left empty or black has one or two).
# Usage: scripts/check-dock-screenshot.sh SCREENSHOT.png
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shot=${1:?usage: check-dock-screenshot.sh SCREENSHOT.png}
min_colours=64

bash "$root/scripts/start-dock.sh" --no-build --screenshot-only --xvfb --screenshot "$shot"
# The dock's strip along the top of the screen.
colours=$(convert "$shot" -crop 1280x165+0+0 +repage -format '%k' info:)
if ((colours < min_colours)); then
  echo "check-dock-screenshot: the dock's strip shows only $colours colours: the page did not render ($shot)" >&2
  exit 1
fi
echo "check-dock-screenshot: the page shows in the dock's strip ($colours colours, $shot)"
