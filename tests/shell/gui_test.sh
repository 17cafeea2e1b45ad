#!/usr/bin/env bash
# The dock under a fresh Xvfb, driven through its probe (the nimbradock_probe program, in the
# mode NIMBRADOCK_SELFTEST names), with a web server of the test's own: https pages for the
# popups (a certificate made for this run, which only the probe accepts) and a plain http
# "foreign" page that reports whenever it loads or is handed anything by the dock.
#   run 1 ("bridge"): the page loads from the built-in assets, its get_windows call travels
#     through the real bridge and the windows of the demo desktop render: the bar's element at the
#     top edge with one card for every window get_windows listed but the one shown; a frame of another
#     origin never loads in the dock view; https popups try every way to reach the command
#     channel and none gets through; they are labelled, sized (a 6000 x 6000 request inside the
#     screen's work area) and titled by the new-window policy; popups for file:, data:,
#     javascript:, plain http and the dock's own page are denied; shell facilities answer; an
#     event emitted from another thread reaches the page intact; the dock window is placed along
#     the top edge of the simulated desktop; autostart writes its entry; without a notification
#     area there is no tray; a shortcut pressed with xdotool reaches the page; close_manager ends
#     the process with code 0 and autostart's entry is gone again.
#   run 2 ("attacks"): local storage kept what run 1 stored; a message with a wrong key while
#     the dock shows its own page is refused by the key check (the same message with the right
#     key passes); a foreign page never loads into the dock view, neither asked by the probe nor
#     by a popup setting opener.location, and a popup bouncing the dock view between a foreign
#     page and the dock's own while events stream never gets a reply or an event into a foreign
#     document; afterwards the page works; SIGTERM ends the process with code 0.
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
web_pid=""
cleanup() {
    [[ -n $dock_pid ]] && kill "$dock_pid" 2>/dev/null || true
    [[ -n $web_pid ]] && kill "$web_pid" 2>/dev/null || true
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

# The X id of the visible window whose WM_WINDOW_ROLE is ROLE, or nothing.
window_id() {
    local role=$1 id
    for id in $(xdotool search --onlyvisible --name '.*'); do
        if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -Fq "= \"$role\""; then
            echo "$id"
            return
        fi
    done
}

# The visible X window whose WM_WINDOW_ROLE is ROLE, as "WxH X,Y title".
window_facts() {
    local found facts geometry position title
    found=$(window_id "$1")
    [[ -n $found ]] || { echo "none"; return; }
    facts=$(xdotool getwindowgeometry "$found")
    geometry=$(sed -n 's/^ *Geometry: //p' <<<"$facts")
    position=$(sed -n 's/^ *Position: \([0-9,-]*\).*/\1/p' <<<"$facts")
    title=$(xdotool getwindowname "$found")
    echo "$geometry $position $title"
}

# The visible X window whose role is ROLE lies inside WIDTHxHEIGHT at 0,0.
expect_window_inside() {
    local role=$1 width=$2 height=$3 facts w h x y
    facts=$(window_facts "$role")
    [[ $facts =~ ^([0-9]+)x([0-9]+)\ (-?[0-9]+),(-?[0-9]+)\  ]] || fail "window $role: \"$facts\""
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    ((x >= 0 && y >= 0 && x + w <= width && y + h <= height)) ||
        fail "window $role: \"$facts\" reaches outside ${width}x${height}"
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
        XDG_RUNTIME_DIR="$out/runtime" NIMBRADOCK_SELFTEST="$mode" BROWSER="$out/browser.sh" \
        NIMBRADOCK_PROBE_WEB="$web" NIMBRADOCK_PROBE_FOREIGN="$foreign" NIMBRADOCK_PROBE_CERT="$out/web/cert.pem" \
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

# The web server, with a certificate for 127.0.0.1 made for this run.
mkdir -p "$out/web/pages"
"$program" --write-pages "$out/web/pages" || fail "the probe did not write its pages"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$out/web/key.pem" -out "$out/web/cert.pem" 2>"$out/web/openssl.log" || fail "openssl made no certificate"
python3 "$(dirname "$0")/probe/probe_web_server.py" "$out/web/pages" "$out/web/cert.pem" "$out/web/key.pem" \
    "$out/web/ports" "$out/web/requests.log" 2>"$out/web/server.log" &
web_pid=$!
end=$((SECONDS + 30))
until [[ -s $out/web/ports ]]; do
    kill -0 "$web_pid" 2>/dev/null || { cat "$out/web/server.log" >&2; fail "the web server did not start"; }
    ((SECONDS < end)) || fail "the web server did not report its ports"
    sleep 0.1
done
read -r https_port http_port <"$out/web/ports"
web="https://127.0.0.1:$https_port"
foreign="http://127.0.0.1:$http_port"
touch "$out/web/requests.log"
# The system browser, as xdg-open finds it through $BROWSER: it only notes what it was handed.
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$out/browser.log" >"$out/browser.sh"
chmod +x "$out/browser.sh"

# --- run 1: the page, the bridge, the probes, the popups, close_manager -------------------------
start_dock bridge run1
log=$out/run1.err
wait_for_line "$log" '^selftest: ready'

# The foreground window (the browser) shows in the free area, the others as cards.
grep '^selftest: page text: ' "$log" | grep -F 'Simulated desktop' | grep -F 'todo.txt - Notepad' |
    grep -Fq 'Task Manager' || fail "the page never showed the demo windows and the badge"
# WebKitGTK draws the same bar as a browser: its element, at the top edge, and one card for every
# window of get_windows but the one shown, in its order.
grep -Eq '^selftest: bar element: (.* )?nimbraos-dock-bar( .*)? pos-top horizontal( |$)' "$log" ||
    fail "the page has no bar element at the top edge: $(grep '^selftest: bar element' "$log")"
cards=$(sed -n 's/^selftest: bar cards less the shown window: //p' "$log")
listed=$(sed -n 's/^selftest: get_windows less the shown window: //p' "$log")
[[ -n $listed && $cards == "$listed" ]] || fail "the bar's cards \"$cards\" are not the windows get_windows listed \"$listed\""
expect_line "$log" "selftest: storage mark before: null"
# A frame of another origin is not loaded at all.
expect_line "$log" "nimbradock: refused a navigation of the dock view to nimbradock://probe/frame.html"
for n in 1 2 3; do
    expect_line "$log" "selftest: probe report popup $n: own handler: TypeError; dock handler: SecurityError; dock document event: SecurityError; dock window message: sent"
    expect_line "$log" "selftest: window.open($web/popup.html?n=$n) answered [object Window]"
done
expect_no_line "$log" 'probe report frame'
# Only https gets a popup; everything else is denied as a popup that cannot be created.
for denied in "file:///etc/hostname" "data:text/html,<p>data popup</p>" "javascript:'javascript popup'" \
    "nimbradock://app/index.html" "$foreign/foreign.html"; do
    expect_line "$log" "selftest: window.open($denied) answered null"
    expect_line "$log" "nimbradock: refused a popup for $denied: popups are for https addresses only"
done
expect_line "$log" "selftest: popup oauth-popup-1 shown"
expect_line "$log" "selftest: popup oauth-popup-2 shown"
expect_line "$log" "selftest: popup oauth-popup-3 shown"
expect_no_line "$log" 'popup oauth-popup-4 shown'
expect_line "$log" "selftest: reply shell:app_version id=7300 ok=true \"$version\""
grep -Eq '^selftest: reply shell:monitors id=7301 ok=true \[\{.*"size":\{"width":1280,"height":800\}' "$log" ||
    fail "shell:monitors did not report the 1280x800 screen"
expect_line "$log" 'selftest: reply shell:desktop_kind id=7302 ok=true "sim"'
grep -Eq '^selftest: reply shell:open_url id=7303 ok=false ' "$log" || fail "shell:open_url opened a javascript: address"
expect_line "$log" 'selftest: page received event ["selftest-event",{"text":"line\u2028break \"quoted\" \u00e9","n":1}]'

# The new-window policy, seen from the X server: labels in order, default and requested sizes and
# positions, the 6000 x 6000 request at 5000,5000 inside the work area (all of Xvfb's screen), and
# titles that followed the documents.
expect_window oauth-popup-1 "500x640 * probe popup 1"
expect_window oauth-popup-2 "420x300 30,40 probe popup 2"
expect_window_inside oauth-popup-3 1280 800
# The dock window stands in the simulated desktop: the first placement put it over the work area
# of the demo's 1920 x 1080 monitor (less its taskbar), showing only the bar's strip along the
# top edge at the default thickness of 165 pixels.
expect_window main "1920x1040 0,0 NimbraDock"
shape=$(xwininfo -shape -id "$(window_id main)")
grep -Eq 'Window shape extents: +1920x165\+0\+0' <<<"$shape" || fail "the dock window's shape is not the 1920 x 165 strip: $shape"

# The application shell's facilities: autostart writes an entry that starts this program; no
# notification area runs here, so there is no tray; a key grab fired from outside reaches the
# page as the shortcut's event.
entry=$out/config/autostart/com.corvel.nimbraos.taskmanager.desktop
expect_line "$log" "selftest: reply set_autostart id=7304 ok=true true"
expect_line "$log" "selftest: reply get_autostart id=7305 ok=true true"
[[ -f $entry ]] || fail "no autostart entry at $entry"
grep -Fxq "Exec=\"$(readlink -f "$program")\"" "$entry" || fail "the autostart entry does not start the program: $(cat "$entry")"
grep -Eq '^failed to create tray icon: no StatusNotifierItem host' "$log" || fail "no line saying why there is no tray"
expect_line "$log" 'selftest: reply set_tray_mode id=7306 ok=false "tray not available"'
expect_line "$log" "selftest: reply set_shortcut id=7307 ok=true null"
xdotool key ctrl+alt+k
wait_for_line "$log" '^selftest: page received event \["shortcut-lock-view",null\]$'

import -window root "$out/screenshot.png"
colours=$(identify -format '%k' "$out/screenshot.png")
((colours > 16)) || fail "the screenshot has only $colours colours: nothing rendered"
echo "screenshot: $out/screenshot.png"

kill -USR1 "$dock_pid"
expect_exit_code 0
expect_line "$log" "selftest: reply close_manager id=7399 ok=true null"
expect_line "$log" "selftest: reply set_autostart id=7398 ok=true false"
[[ ! -e $entry ]] || fail "the autostart entry is still there after turning autostart off"
# None of the probes' messages (ids 7001-7099) reached the dispatcher, and the page's first
# first command (id 1) was accepted once: the dock page's, not that of the popup showing the same page.
expect_no_line "$log" 'bridge: accepted .* id=70[0-9][0-9]$'
(($(grep -c '^nimbradock: bridge: accepted [^ ]* id=1$' "$log") == 1)) ||
    fail "the command with id 1 was accepted more than once: a popup reached the dispatcher"
[[ -d $out/data/nimbradock ]] || fail "no data directory under XDG_DATA_HOME/nimbradock"

# --- run 2: storage kept, a wrong key, foreign pages and bounces, SIGTERM -------------------------
start_dock attacks run2
log=$out/run2.err
wait_for_line "$log" '^selftest: done$'
expect_line "$log" "selftest: storage mark before: kept"
# The key check itself refuses the wrong key: the dock shows its own page, and the right key passes.
expect_line "$log" "nimbradock: refused a command message from nimbradock://app/index.html: the message does not carry the dock page's key"
expect_no_line "$log" 'accepted get_windows id=7200$'
expect_line "$log" "selftest: accepted get_windows id=7201"
grep -Eq '^selftest: reply get_windows id=7201 ok=true \[' "$log" || fail "the message with the right key was not answered"
# A foreign page never enters the dock view: not when the probe loads one, not when a popup sets
# opener.location, not in any round of the bounce.
expect_line "$log" "nimbradock: refused a navigation of the dock view to nimbradock://probe/top.html"
(($(grep -c "^nimbradock: refused a navigation of the dock view to $foreign/foreign.html$" "$log") == 4)) ||
    fail "the popup's four navigations of the dock view to the foreign page were not all refused"
grep -Eq "^selftest: dock view committed nimbradock://app/index.html$" "$log" || fail "the dock page never committed"
grep '^selftest: dock view committed ' "$log" | grep -Fvq 'committed nimbradock://app/index.html' &&
    fail "the dock view committed to a document that is not its own page"
(($(grep -c '^selftest: dock view committed nimbradock://app/index.html$' "$log") >= 5)) ||
    fail "the bounces did not bring the dock view back to its own page"
expect_line "$log" "selftest: the attack popup is done"
(($(grep -c '^selftest: the dock view shows nimbradock://app/index.html$' "$log") == 3)) ||
    fail "the dock view did not stay on its own page"
# No foreign document was ever loaded or handed a reply or an event; nothing went to the browser.
expect_no_line "$out/web/requests.log" 'GET /(foreign.html|got)'
[[ ! -s $out/browser.log ]] || fail "script navigations reached the system browser: $(cat "$out/browser.log")"
kill -TERM "$dock_pid"
expect_exit_code 0

echo "PASS"
