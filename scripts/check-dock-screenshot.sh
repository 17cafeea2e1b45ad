#!/usr/bin/env bash
# Starts the built dock the way the README's start command does (scripts/start-dock.sh, on a
# private Xvfb, without rebuilding), on the demo desktop named on its command line and with a
# profile of its own, and checks that the page rendered that desktop: the bar along the top of
# the screen holds one card for every application window but the one in front, and each card's
# thumbnail shows its window's colour (a simulated window is drawn in one solid colour, the one
# scenarios/demo.json gives it), all of one size and side by side in one row.
#
# It waits for the page's own signal: start-dock.sh takes its screenshot once the page's start-up
# has asked for its last answer (after its first fetch of the windows), and the picture is taken
# again while the page paints, for a few seconds at most.
# Usage: scripts/check-dock-screenshot.sh SCREENSHOT.png
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shot=${1:?usage: check-dock-screenshot.sh SCREENSHOT.png}
scenario=$root/scenarios/demo.json
# The windows of the demo desktop that the page shows as cards: every application window but
# Firefox (2001), which is in front and so shown in the free area below the bar.
cards=(2002 2003 2004 2005 2006)
shown=2001
start_seconds=120
paint_seconds=10

work=$(mktemp -d "${TMPDIR:-/tmp}/nimbradock-shot.XXXXXX")
starter=""
stop() {
  # start-dock.sh stops the dock and its Xvfb on its way out.
  if [[ -n $starter ]]; then kill "$starter" 2>/dev/null || true; wait "$starter" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "check-dock-screenshot: $*" >&2
  echo "--- start-dock.sh said:" >&2
  cat "$work/start.log" >&2 || true
  exit 1
}

# A profile of its own: a layout or hidden windows saved by an earlier run would change the bar.
mkdir -p "$work/home" "$work/data" "$work/config" "$work/cache"
rm -f "$shot"
HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
  bash "$root/scripts/start-dock.sh" --no-build --xvfb --screenshot "$shot" --desktop "sim:$scenario" \
  >"$work/start.log" 2>&1 &
starter=$!

end=$((SECONDS + start_seconds))
until grep -q '^start-dock: screenshot of the dock' "$work/start.log"; do
  kill -0 "$starter" 2>/dev/null || fail "start-dock.sh ended before its screenshot"
  ((SECONDS < end)) || fail "no screenshot after ${start_seconds} s"
  sleep 0.2
done
display=$(sed -n 's/^start-dock: .*started Xvfb on \(:[0-9]*\)$/\1/p' "$work/start.log" | head -n 1)
[[ -n $display ]] || fail "start-dock.sh did not say which display it started"

# Reads the bar's strip from the screenshot and says what it lacks; exit 0 when nothing.
cards_shown() {
  convert "$shot" -crop 1920x165+0+0 +repage -depth 8 ppm:"$work/strip.ppm"
  python3 - "$work/strip.ppm" "$scenario" "$shown" "${cards[@]}" <<'PY'
import json
import re
import sys

strip_path, scenario_path, shown, *cards = sys.argv[1:]
TOLERANCE = 12          # per channel: the thumbnails are JPEG pictures of one colour, scaled
MIN_SIDE = 30           # a thumbnail, not the window's icon beside the card's title
SOLID = 0.85            # of a thumbnail's pixels in its colour (the admin pill covers a corner)

with open(strip_path, "rb") as f:
    data = f.read()
header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
assert header, "not an 8-bit PPM"
width, height = int(header.group(1)), int(header.group(2))
pixels = data[header.end():header.end() + width * height * 3]

colours = {str(w["hwnd"]): tuple(w["pixels"]["colour"]) for w in json.load(open(scenario_path))["windows"]
           if "pixels" in w}


def near(colour):
    """The window whose colour is nearest this pixel's, if one is near enough."""
    distance, hwnd = min((max(abs(a - b) for a, b in zip(colour, own)), hwnd) for hwnd, own in colours.items())
    return hwnd if distance <= TOLERANCE else None


# The rows of each window's colour in every column (a screenshot holds some thousand colours,
# each matched once).
seen = {}
rows_of = {hwnd: [[] for _ in range(width)] for hwnd in colours}
for y in range(height):
    line = pixels[y * width * 3:(y + 1) * width * 3]
    for x in range(width):
        key = line[x * 3:x * 3 + 3]
        hwnd = seen.get(key, False)
        if hwnd is False:
            hwnd = seen[key] = near(tuple(key))
        if hwnd is not None:
            rows_of[hwnd][x].append(y)


def blocks_of(hwnd):
    """Solid rectangles of the window's colour: (left, right, top, bottom), right and bottom past
    the end. Columns holding at least MIN_SIDE such pixels side by side make one; its rows are
    those that most of its columns hold (the card's icon in the same colour stays outside)."""
    columns = [rows if len(rows) >= MIN_SIDE else None for rows in rows_of[hwnd]]
    found, x = [], 0
    while x < width:
        if columns[x] is None:
            x += 1
            continue
        left = x
        while x < width and columns[x] is not None:
            x += 1
        per_row = [0] * height
        for rows in columns[left:x]:
            for y in rows:
                per_row[y] += 1
        solid_rows = [y for y in range(height) if per_row[y] >= SOLID * (x - left)]
        if x - left >= MIN_SIDE and len(solid_rows) >= MIN_SIDE:
            found.append((left, x, solid_rows[0], solid_rows[-1] + 1))
    return found


problems = []
places = []
for hwnd in cards:
    blocks = blocks_of(hwnd)
    if len(blocks) != 1:
        problems.append(f"window {hwnd}'s colour {colours[hwnd]} shows as {len(blocks)} thumbnails {blocks}, not 1")
    else:
        places.append((blocks[0], hwnd))
front = blocks_of(shown)
if front:
    problems.append(f"the window in front ({shown}) has a card too: {front}")
if not problems:
    places.sort()
    (left0, right0, top0, bottom0), _ = places[0]
    for (left, right, top, bottom), hwnd in places:
        if abs(top - top0) > 3 or abs(bottom - bottom0) > 3 or abs((right - left) - (right0 - left0)) > 3:
            problems.append(f"window {hwnd}'s thumbnail at x {left}-{right}, y {top}-{bottom} is not in line with "
                            f"the first card's at x {left0}-{right0}, y {top0}-{bottom0}")
    for ((_, right, _, _), a), ((left, _, _, _), b) in zip(places, places[1:]):
        if left < right:
            problems.append(f"the thumbnails of {a} and {b} overlap")
if problems:
    print("\n".join(problems))
    sys.exit(1)
print(f"{len(places)} cards, each with its window's colour: "
      + ", ".join(f"{hwnd} at x {left}-{right}" for (left, right, _, _), hwnd in places))
PY
}

end=$((SECONDS + paint_seconds))
until verdict=$(cards_shown 2>&1); do
  ((SECONDS < end)) || fail "the page did not render the demo desktop ($shot):"$'\n'"$verdict"
  sleep 0.3
  DISPLAY=$display import -window root "$shot"
done
echo "check-dock-screenshot: the page shows the demo desktop: $verdict ($shot)"
