#!/usr/bin/env bash
# Runs one Wine test scenario against the Windows build: a fresh Xvfb display with openbox on
# it, the shared Wine prefix (created on first use), then tests/wine/scenarios/SCENARIO.py.
# Everything started here is stopped again on every way out.
#
# Usage: run.sh SCENARIO
# Environment:
#   NIMBRADOCK_EXE         the Windows build's nimbradock.exe (the dock, a GUI program)
#   NIMBRADOCK_CONSOLE     the Windows build's nimbradock.com (its console companion)
#   NIMBRADOCK_FIXTURE     the Windows build's nimbradock_fixture.exe
#   NIMBRADOCK_WINEPREFIX  the Wine prefix to use: absolute, and either missing, empty or made
#                          by this script before (it is made again when its recipe changed)
# Exit status: the scenario's; 77 (skipped) when the Windows build is missing.
set -euo pipefail

readonly kSkipped=77
# Names the recipe of make_prefix: a prefix made by an older recipe, or half made, is made again.
readonly kMarkPrefix=.nimbradock-prefix
readonly kReadyMark=$kMarkPrefix-2

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scenario=${1:?usage: run.sh SCENARIO}
script=$here/scenarios/$scenario.py
[[ -f $script ]] || { echo "run.sh: no scenario named $scenario" >&2; exit 2; }

for exe in "${NIMBRADOCK_EXE:?}" "${NIMBRADOCK_CONSOLE:?}" "${NIMBRADOCK_FIXTURE:?}"; do
  if [[ ! -f $exe ]]; then
    echo "skipped: $exe does not exist (build the windows preset first)"
    exit "$kSkipped"
  fi
done
WINEPREFIX=${NIMBRADOCK_WINEPREFIX:?}
[[ $WINEPREFIX == /* ]] || { echo "run.sh: NIMBRADOCK_WINEPREFIX must be absolute" >&2; exit 2; }
export WINEPREFIX
export WINEDEBUG=-all
export PYTHONDONTWRITEBYTECODE=1
# No Mono or Gecko: the prefix would otherwise offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
xvfb_pid=
openbox_pid=
wine_used=

cleanup() {
  # Every step runs, whatever the one before it answered.
  set +e
  # The scenario's Wine processes first, while their display still exists.
  if [[ -n $wine_used ]]; then wineserver -k >/dev/null 2>&1; wineserver -w; fi
  if [[ -n $openbox_pid ]]; then kill "$openbox_pid" 2>/dev/null; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

show_log() {
  echo "--- $1" >&2
  cat "$1" >&2 || true
}

# wait_for WHAT PID LOG COMMAND...: polls COMMAND for up to 10 s while process PID lives.
wait_for() {
  local what=$1 pid=$2 log=$3
  shift 3
  for _ in $(seq 200); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "run.sh: $what" >&2
  show_log "$log"
  exit 1
}

has_line() { [[ $(wc -l <"$1") -ge 1 ]]; }
has_window_manager() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# Xvfb picks a free display itself and writes its number to fd 3 once it has one.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for "Xvfb did not start" "$xvfb_pid" "$work/xvfb.log" has_line "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
# The number comes before the server serves clients. (-noreset: without it the server starts
# afresh whenever its last client leaves, dropping anyone who connects meanwhile.)
wait_for "Xvfb did not accept clients on $DISPLAY" "$xvfb_pid" "$work/xvfb.log" xprop -root

openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
wait_for "openbox did not start" "$openbox_pid" "$work/openbox.log" has_window_manager

make_prefix() {
  if [[ -d $WINEPREFIX && -n $(ls -A "$WINEPREFIX") ]] && ! compgen -G "$WINEPREFIX/$kMarkPrefix*" >/dev/null; then
    echo "run.sh: $WINEPREFIX holds something else than a prefix of ours; not touching it" >&2
    exit 2
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  touch "$WINEPREFIX/$kMarkPrefix-unfinished"
  wine_used=1
  echo "run.sh: creating the Wine prefix $WINEPREFIX"
  local log=$work/wineboot.log
  wineboot -i >"$log" 2>&1 || { show_log "$log"; exit 1; }
  # One Wine virtual desktop for every program: Wine alone then stacks, activates and places
  # the windows inside it, as Windows does, instead of sharing that with the X window manager,
  # whose answers arrive late and in no fixed order.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$log" 2>&1 &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >>"$log" 2>&1 ||
    { show_log "$log"; exit 1; }
  wineserver -w
  rm "$WINEPREFIX/$kMarkPrefix-unfinished"
  touch "$WINEPREFIX/$kReadyMark"
}

[[ -f $WINEPREFIX/$kReadyMark ]] || make_prefix
wine_used=1
# The Wine services start with the first program of a session and keep its output open: a scenario
# that reads a program's output to its end would wait for them to stop. They start here instead, on
# their own log, with a server that stays until the way out. A server left by a scenario that did
# not get to its way out is ended first.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p
wine wineboot >"$work/wineboot.log" 2>&1 || { show_log "$work/wineboot.log"; exit 1; }

status=0
python3 "$script" || status=$?
exit "$status"
