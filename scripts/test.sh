#!/usr/bin/env bash
# Installs what is needed, builds every target and runs every test:
#   the formatting and static checks, the view's lint and unit tests, the Linux build with its
#   unit, shell and Wine tests, the unit tests again under ASan/UBSan, a short fuzzing run, and
#   last the dock started as the start command starts it on the demo desktop, whose screenshot
#   must show that desktop's windows as cards.
# Ends with one line "N passed, N failed" over all suites; a skipped test counts as failed
# (scripts/test-counting.sh, checked on its own by scripts/test-summary-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
logs=$root/build/test-logs
mkdir -p "$logs"

# Nothing may skip under the test command: every test that could skip itself (a missing Windows
# build, browser or IPv6 loopback) fails instead, saying what is missing; a developer running one
# suite by hand still gets the skip.
export NIMBRADOCK_NO_SKIP=1
passed=0
failed=0
# shellcheck source=scripts/test-counting.sh
source "$root/scripts/test-counting.sh"
# ctest_run NAME BUILD_DIR CTEST_ARGUMENTS...: one ctest run, its console log and its details
# (for the reasons of skips) kept under NAME in the logs, and its totals counted.
ctest_run() {
  local name=$1 build=$2
  shift 2
  rm -f "$logs/$name.log" "$logs/$name.details.log" "$build/Testing/Temporary/LastTest.log"
  ctest "$@" 2>&1 | tee "$logs/$name.log" || true
  cp "$build/Testing/Temporary/LastTest.log" "$logs/$name.details.log" 2>/dev/null || true
  count_ctest "$logs/$name.log" "$logs/$name.details.log"
}
step() { echo; echo "== $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

step "install and build (the Windows cross build, the Linux build with the view, the ASan build)"
bash scripts/build.sh windows linux linux-asan

step "formatting and static checks"
count_check bash scripts/static-checks.sh --build build/linux

step "view: lint, unit tests"
count_check bash -c 'cd ui && npm run lint -- --max-warnings=0'
# A report left by an earlier run must not stand in for this one's.
rm -f "$logs/vitest.json"
vitest_status=0
(cd ui && NIMBRADOCK_REQUIRE_BIN=1 NIMBRADOCK_BIN="$root/build/linux/src/main/nimbradock" npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json") || vitest_status=$?
count_vitest "$logs/vitest.json" "$vitest_status"

step "Linux tests (unit, shell under Xvfb, Win32 backend under Wine, the page in Chromium)"
# Tests that stand alone run two at a time; those that drive windows, a display or a browser,
# whose timing others could disturb, run one after another.
ctest_run ctest-linux build/linux --preset linux -LE 'wine|gui|browser' -j2
ctest_run ctest-linux-desktop build/linux --preset linux -L 'wine|gui|browser'

step "Unit tests under ASan/UBSan"
ctest_run ctest-asan build/asan --preset linux-asan -LE 'wine|gui|layering|browser' -j2
ctest_run ctest-asan-browser build/asan --preset linux-asan -L browser -R '^browser_auth'

step "Fuzzing (bounded)"
count_check scripts/fuzz.sh "${NIMBRADOCK_FUZZ_SECONDS:-60}"

step "the dock, started as the start command starts it (on Xvfb, without rebuilding)"
count_check bash scripts/check-dock-screenshot.sh "$logs/dock-screenshot.png"

echo
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
