#!/usr/bin/env bash
# Builds NimbraDock (Linux preset) and starts the dock: on the current X display when there is
# one, otherwise on a private Xvfb display, where it takes a screenshot once the page has finished
# its start-up and prints where the screenshot went. Installs what is needed first (as root),
# through the same path as the test command (scripts/build.sh).
#
# Usage: scripts/start-dock.sh [--no-build] [--screenshot-only] [--screenshot FILE] [--desktop sim:FILE]
#   --no-build         start what build/linux holds
#   --screenshot-only  on Xvfb: stop the dock after the screenshot instead of leaving it running
#   --screenshot FILE  where the screenshot goes (default: build/linux/dock-screenshot.png)
#   --xvfb             use a private Xvfb even when there is a display
#   --desktop sim:FILE the simulated desktop to show (default: the built-in demo desktop)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/linux
program=$build/src/main/nimbradock

do_build=1
screenshot_only=0
private_display=0
screenshot=$build/dock-screenshot.png
dock_args=()
while (($#)); do
    case $1 in
        --no-build) do_build=0 ;;
        --screenshot-only) screenshot_only=1 ;;
        --xvfb) private_display=1 ;;
        --screenshot)
            (($# >= 2)) || { echo "start-dock: --screenshot needs a value" >&2; exit 2; }
            screenshot=$2
            shift
            ;;
        --desktop)
            (($# >= 2)) || { echo "start-dock: --desktop needs a value" >&2; exit 2; }
            dock_args+=(--desktop "$2")
            shift
            ;;
        *) echo "start-dock: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done

if ((do_build)); then
    bash "$root/scripts/build.sh" linux
fi
[[ -x $program ]] || { echo "start-dock: $program is missing; build first" >&2; exit 1; }

if ((!private_display)) && [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
    echo "start-dock: starting the dock on display $DISPLAY"
    exec "$program" "${dock_args[@]}"
fi

# No display: a private Xvfb, the dock on it, and a screenshot once the page has the windows.
work=$(mktemp -d "${TMPDIR:-/tmp}/nimbradock-xvfb.XXXXXX")
xvfb_pid=""
dock_pid=""
stop() {
    [[ -n $dock_pid ]] && kill "$dock_pid" 2>/dev/null && wait "$dock_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The screen matches the demo desktop's monitor: the dock window follows the simulated placement,
# and WebKitGTK paints nothing into a window that reaches past the X screen.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[[ -s $work/display ]] || { echo "start-dock: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
echo "start-dock: no X display; started Xvfb on $DISPLAY"

# Xvfb has no GPU: WebKitGTK's accelerated compositing leaves the dock's shaped, screen-wide
# window unpainted there, so the page is drawn without it.
export WEBKIT_DISABLE_COMPOSITING_MODE=1
# The trace shows the page's calls: its start-up asks for autostart's state last, after its first
# fetch of the windows has been answered and put into the page.
NIMBRADOCK_TRACE=1 NO_AT_BRIDGE=1 "$program" "${dock_args[@]}" 2> >(tee "$work/dock.log" >&2) &
dock_pid=$!
started() { grep -q 'bridge: answered get_windows' "$work/dock.log" && grep -q 'bridge: accepted get_autostart' "$work/dock.log"; }
for _ in $(seq 600); do
    started 2>/dev/null && break
    kill -0 "$dock_pid" 2>/dev/null || { echo "start-dock: the dock exited" >&2; exit 1; }
    sleep 0.1
done
started || { echo "start-dock: the page did not finish its start-up (no windows asked for, or no last step)" >&2; exit 1; }
# The page paints on its next frame.
sleep 0.2
import -window root "$screenshot"
echo "start-dock: screenshot of the dock: $screenshot"

if ((screenshot_only)); then
    exit 0
fi
echo "start-dock: the dock runs on Xvfb display $DISPLAY; Ctrl-C stops it"
wait "$dock_pid" || true
dock_pid=""
