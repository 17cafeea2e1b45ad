#!/usr/bin/env bash
# Runs one Wine test scenario against the Windows build: a fresh Xvfb display with openbox on
# it, the shared Wine prefix (created on first use), then tests/wine/scenarios/SCENARIO.py.
# Everything started here is stopped again on every way out.
#
# Usage: run.sh SCENARIO
# Environment:
#   NIMBRADOCK_EXE       the Windows build's nimbradock.exe
#   NIMBRADOCK_FIXTURE   the Windows build's nimbradock_fixture.exe
#   WINEPREFIX           the Wine prefix to use (absolute; created when it is not ready)
# Exit status: the scenario's; 77 (skipped) when the Windows build is missing.
set -euo pipefail

readonly kSkipped=77
readonly kReadyMark=.nimbradock-prefix-ready

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scenario=${1:?usage: run.sh SCENARIO}
script=$here/scenarios/$scenario.py
[[ -f $script ]] || { echo "run.sh: no scenario named $scenario" >&2; exit 2; }

for exe in "${NIMBRADOCK_EXE:?}" "${NIMBRADOCK_FIXTURE:?}"; do
  if [[ ! -f $exe ]]; then
    echo "skipped: $exe does not exist (build the windows preset first)"
    exit "$kSkipped"
  fi
done
[[ ${WINEPREFIX:?} == /* ]] || { echo "run.sh: WINEPREFIX must be absolute" >&2; exit 2; }

export WINEPREFIX
export WINEDEBUG=-all
export PYTHONDONTWRITEBYTECODE=1
# No Mono or Gecko: the prefix would otherwise offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
xvfb_pid=
openbox_pid=

cleanup() {
  # The scenario's Wine processes first, while their display still exists.
  wineserver -k >/dev/null 2>&1 || true
  [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

show_log() {
  echo "--- $1" >&2
  cat "$1" >&2 || true
}

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [[ $(wc -l <"$work/display") -ge 1 ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { show_log "$work/xvfb.log"; exit 1; }
  sleep 0.05
done
[[ -s $work/display ]] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
# openbox is ready once it has announced itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$openbox_pid" 2>/dev/null || { show_log "$work/openbox.log"; exit 1; }
  sleep 0.05
done

if [[ ! -f $WINEPREFIX/$kReadyMark ]]; then
  # An unmarked prefix is a half-made one from an interrupted run: start it again.
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  echo "run.sh: creating the Wine prefix $WINEPREFIX"
  wineboot -i >"$work/wineboot.log" 2>&1 || { show_log "$work/wineboot.log"; exit 1; }
  wineserver -w
  touch "$WINEPREFIX/$kReadyMark"
fi

status=0
python3 "$script" || status=$?
exit "$status"
