#!/usr/bin/env bash
# The dock under a fresh Xvfb, driven through its probe (the nimbradock_probe program, in the
# mode NIMBRADOCK_SELFTEST names):
#   run 1 ("bridge"): the page loads from the built-in assets, its get_windows call travels
#     through the real bridge and the windows of the demo desktop render; a frame and two popups
#     of another origin try every way to reach the command channel and none gets through; a
#     popup showing the dock's own page gets no key for its bridge; the popups are labelled,
#     sized and titled by the new-window policy; shell facilities answer; an event emitted from
#     another thread reaches the page intact; close_manager ends the process with code 0.
#   run 2 ("foreign"): local storage kept what run 1 stored; a message sent while the dock view
#     shows another origin is refused, even with the dock page's key; SIGTERM ends the process
#     with code 0.
# Usage: gui_test.sh PROBE_PROGRAM OUTPUT_DIR
set -euo pipefail

program=$1
out=$2
deadline_seconds=${NIMBRADOCK_GUI_DEADLINE:-120}

rm -rf "$out"
mkdir -p "$out/home" "$out/data" "$out/cache" "$out/config" "$out/runtime"
chmod 700 "$out/runtime"

xvfb_pid=""
dock_pid=""
cleanup() {
    [[ -n $dock_pid ]] && kill "$dock_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$out"/run*.err; do
        [[ -f $log ]] && { echo "--- $log" >&2; cat "$log" >&2; }
    done
    exit 1
}

# Waits until FILE has a line matching the extended regex, the dock dies, or the deadline passes.
wait_for_line() {
    local file=$1 pattern=$2 end=$((SECONDS + deadline_seconds))
    until grep -Eq -- "$pattern" "$file" 2>/dev/null; do
        kill -0 "$dock_pid" 2>/dev/null || fail "the dock exited before printing /$pattern/"
        ((SECONDS < end)) || fail "no line /$pattern/ in $file after ${deadline_seconds}s"
        sleep 0.2
    done
}

# Waits for the dock to exit and checks its exit code.
expect_exit_code() {
    local expected=$1 end=$((SECONDS + deadline_seconds)) code=0
    while kill -0 "$dock_pid" 2>/dev/null; do
        ((SECONDS < end)) || fail "the dock did not exit within ${deadline_seconds}s"
        sleep 0.2
    done
    wait "$dock_pid" || code=$?
    dock_pid=""
    [[ $code == "$expected" ]] || fail "the dock exited with $code, expected $expected"
}

expect_line() {
    local file=$1 text=$2
    grep -Fxq -- "$text" "$file" || fail "missing line in $file: $text"
}

expect_no_line() {
    local file=$1 pattern=$2
    if grep -Eq -- "$pattern" "$file"; then fail "unexpected line /$pattern/ in $file"; fi
}

# The visible X window whose WM_WINDOW_ROLE is ROLE, as "WxH X,Y title".
window_facts() {
    local role=$1 id found=""
    for id in $(xdotool search --onlyvisible --name '.*'); do
        if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -Fq "= \"$role\""; then
            found=$id
            break
        fi
    done
    [[ -n $found ]] || { echo "none"; return; }
    local facts geometry position title
    facts=$(xdotool getwindowgeometry "$found")
    geometry=$(sed -n 's/^ *Geometry: //p' <<<"$facts")
    position=$(sed -n 's/^ *Position: \([0-9,-]*\).*/\1/p' <<<"$facts")
    title=$(xdotool getwindowname "$found")
    echo "$geometry $position $title"
}

expect_window() {
    local role=$1 pattern=$2 facts
    facts=$(window_facts "$role")
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $facts == $pattern ]] || fail "window $role: \"$facts\", expected \"$pattern\""
}

start_dock() {
    local mode=$1 name=$2
    env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" GDK_BACKEND=x11 NO_AT_BRIDGE=1 HOME="$out/home" \
        XDG_DATA_HOME="$out/data" XDG_CACHE_HOME="$out/cache" XDG_CONFIG_HOME="$out/config" \
        XDG_RUNTIME_DIR="$out/runtime" NIMBRADOCK_SELFTEST="$mode" \
        "$program" >"$out/$name.out" 2>"$out/$name.err" &
    dock_pid=$!
}

# A display of our own: Xvfb picks a free number and writes it to the given descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
end=$((SECONDS + 30))
until [[ -s $out/display ]]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$out/xvfb.log" >&2; fail "Xvfb did not start"; }
    ((SECONDS < end)) || fail "Xvfb did not report a display"
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$out/display")"
version=$("$program" --version)

# --- run 1: the page, the bridge, the probes, the popups, close_manager -------------------------
start_dock bridge run1
log=$out/run1.err
wait_for_line "$log" '^selftest: ready'

# The foreground window (the browser) shows in the free area, the others as cards.
grep '^selftest: page text: ' "$log" | grep -F 'Simulated desktop' | grep -F 'todo.txt - Notepad' |
    grep -Fq 'Task Manager' || fail "the page never showed the demo windows and the badge"
expect_line "$log" "selftest: storage mark before: null"
for probe in "frame" "popup 1" "popup 2"; do
    expect_line "$log" "selftest: probe report $probe: own handler: TypeError; dock handler: SecurityError; dock document event: SecurityError; dock window message: sent"
done
expect_line "$log" "selftest: popup oauth-popup-1 shown"
expect_line "$log" "selftest: popup oauth-popup-2 shown"
expect_line "$log" "selftest: reply shell:app_version id=7300 ok=true \"$version\""
grep -Eq '^selftest: reply shell:monitors id=7301 ok=true \[\{.*"size":\{"width":1280,"height":800\}' "$log" ||
    fail "shell:monitors did not report the 1280x800 screen"
expect_line "$log" 'selftest: reply shell:desktop_kind id=7302 ok=true "sim"'
grep -Eq '^selftest: reply shell:open_url id=7303 ok=false ' "$log" || fail "shell:open_url opened a javascript: address"
expect_line "$log" 'selftest: page received event ["selftest-event",{"text":"line\u2028break \"quoted\" \u00e9","n":1}]'

# The new-window policy, seen from the X server: labels in order, default and requested sizes and
# positions, and titles that followed the documents.
expect_window oauth-popup-1 "500x640 * probe popup 1"
expect_window oauth-popup-2 "420x300 30,40 probe popup 2"
expect_window oauth-popup-3 "500x640 700,120 NimbraDock"
expect_window main "1280x165 * NimbraDock"
expect_line "$log" "selftest: popup oauth-popup-3 shown"
grep -Eq '^selftest: app-origin popup bridge: locked, holding [0-9]+ messages$' "$log" ||
    fail "the bridge in a popup showing the dock's page was not kept locked"

import -window root "$out/screenshot.png"
colours=$(identify -format '%k' "$out/screenshot.png")
((colours > 16)) || fail "the screenshot has only $colours colours: nothing rendered"
echo "screenshot: $out/screenshot.png"

kill -USR1 "$dock_pid"
expect_exit_code 0
expect_line "$log" "selftest: reply close_manager id=7399 ok=true null"
# None of the probes' messages (ids 7001-7099) reached the dispatcher, and the page's first
# first command (id 1) was accepted once: the dock page's, not that of the popup showing the same page.
expect_no_line "$log" 'bridge: accepted .* id=70[0-9][0-9]$'
(($(grep -c '^nimbradock: bridge: accepted [^ ]* id=1$' "$log") == 1)) ||
    fail "the command with id 1 was accepted more than once: a popup reached the dispatcher"
[[ -d $out/data/nimbradock ]] || fail "no data directory under XDG_DATA_HOME/nimbradock"

# --- run 2: storage kept, another origin refused, SIGTERM -----------------------------------------
start_dock foreign run2
log=$out/run2.err
wait_for_line "$log" '^selftest: done'
expect_line "$log" "selftest: storage mark before: kept"
expect_line "$log" "selftest: foreign page title: probe top: TypeError"
expect_line "$log" "nimbradock: refused a command message from nimbradock://probe/top.html: the dock view does not show a page of nimbradock://app"
expect_no_line "$log" 'bridge: accepted .* id=7100$'
kill -TERM "$dock_pid"
expect_exit_code 0

echo "PASS"
