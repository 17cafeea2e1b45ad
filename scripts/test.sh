#!/usr/bin/env bash
# Installs what is needed, builds every target and runs every test:
#   the formatting and static checks, the view's lint and unit tests, the Linux build with its
#   unit, shell and Wine tests, the unit tests again under ASan/UBSan, a short fuzzing run, and
#   last the dock started as the start command starts it, whose screenshot must show the page.
# Ends with one line "N passed, N failed" over all suites.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
logs=$root/build/test-logs
mkdir -p "$logs"

passed=0
failed=0
count_ctest() {  # adds the totals of a ctest log
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1 || true)
  # A run that printed no totals (ctest could not start, or was killed) counts as a failure.
  if [ -z "$line" ]; then failed=$((failed + 1)); return 0; fi
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}
check() {  # runs one check that counts as one test
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
step() { echo; echo "== $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

step "install and build (the Windows cross build, the Linux build with the view, the ASan build)"
bash scripts/build.sh windows linux linux-asan

step "formatting and static checks"
check bash scripts/static-checks.sh --build build/linux

step "view: lint, unit tests"
check bash -c 'cd ui && npm run lint'
(cd ui && NIMBRADOCK_REQUIRE_BIN=1 NIMBRADOCK_BIN="$root/build/linux/src/app/nimbradock" npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json") || true
if [ -f "$logs/vitest.json" ]; then
  read -r vp vf < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$logs/vitest.json")
  passed=$((passed + vp)); failed=$((failed + vf))
else
  failed=$((failed + 1))
fi

step "Linux tests (unit, shell under Xvfb, Win32 backend under Wine, the page in Chromium)"
# Tests that stand alone run two at a time; those that drive windows, a display or a browser,
# whose timing others could disturb, run one after another.
ctest --preset linux -LE 'wine|gui|browser' -j2 2>&1 | tee "$logs/ctest-linux.log" || true
count_ctest "$logs/ctest-linux.log"
ctest --preset linux -L 'wine|gui|browser' 2>&1 | tee "$logs/ctest-linux-desktop.log" || true
count_ctest "$logs/ctest-linux-desktop.log"

step "Unit tests under ASan/UBSan"
ctest --preset linux-asan -LE 'wine|gui|layering|browser' -j2 2>&1 | tee "$logs/ctest-asan.log" || true
count_ctest "$logs/ctest-asan.log"
ctest --preset linux-asan -L browser -R '^browser_auth' 2>&1 | tee "$logs/ctest-asan-browser.log" || true
count_ctest "$logs/ctest-asan-browser.log"

step "Fuzzing (bounded)"
check scripts/fuzz.sh "${NIMBRADOCK_FUZZ_SECONDS:-60}"

step "the dock, started as the start command starts it (on Xvfb, without rebuilding)"
check bash scripts/check-dock-screenshot.sh "$logs/dock-screenshot.png"

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
