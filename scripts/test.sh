#!/usr/bin/env bash
# Installs what is needed, builds every target and runs every test:
#   the view's lint and unit tests, the Linux build with its unit, shell and Wine tests,
#   the Windows cross build, the unit tests again under ASan/UBSan, and a short fuzzing run.
# Ends with one line "N passed, N failed" over all suites.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
logs=$root/build/test-logs
mkdir -p "$logs"

bash scripts/install-deps.sh

passed=0
failed=0
count_ctest() {  # adds the totals of a ctest log
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1 || true)
  [ -n "$line" ] || return 0
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}
status=0
step() { echo; echo "== $*"; }

step "view: install its packages (the builds embed the view and the sign-in bundle)"
(cd ui && npm ci --no-audit --no-fund --loglevel=error)

step "Windows cross build"
cmake --preset windows >/dev/null
cmake --build --preset windows

step "Linux build"
cmake --preset linux -DNIMBRADOCK_BUILD_UI=ON >/dev/null
cmake --build --preset linux

step "view: lint, unit tests"
(cd ui && npm run lint)
if (cd ui && NIMBRADOCK_REQUIRE_BIN=1 NIMBRADOCK_BIN="$root/build/linux/src/app/nimbradock" npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json"); then :; else status=1; fi
if [ -f "$logs/vitest.json" ]; then
  read -r vp vf < <(node -e 'const r=require(process.argv[1]);console.log(r.numPassedTests, r.numFailedTests)' "$logs/vitest.json")
  passed=$((passed + vp)); failed=$((failed + vf))
fi

step "Linux tests (unit, shell under Xvfb, Win32 backend under Wine)"
if ctest --preset linux 2>&1 | tee "$logs/ctest-linux.log"; then :; else status=1; fi
count_ctest "$logs/ctest-linux.log"

step "Unit tests under ASan/UBSan"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
if ctest --preset linux-asan -LE 'wine|gui' 2>&1 | tee "$logs/ctest-asan.log"; then :; else status=1; fi
count_ctest "$logs/ctest-asan.log"

if [ -x scripts/fuzz.sh ]; then
  step "Fuzzing (bounded)"
  if scripts/fuzz.sh "${NIMBRADOCK_FUZZ_SECONDS:-60}"; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
fi

echo
echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then status=1; fi
exit $status
