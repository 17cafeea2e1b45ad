#!/usr/bin/env bash
# Checks the test command's own counting (scripts/test-counting.sh, which scripts/test.sh uses):
# reports of the shapes vitest, ctest and libFuzzer write, each holding a fault that a test run
# can end with, must count as failures, and clean ones as what they are.
# Runs on its own, in a second, without a build: bash scripts/test-summary-check.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/test-counting.sh
source "$root/scripts/test-counting.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

problems=0
# expect WHAT PASSED FAILED OUTPUT_PATTERN FUNCTION ARGUMENTS...: runs one counting function
# from zero and compares its counts, and its output with an extended regular expression.
expect() {
  local what=$1 want_passed=$2 want_failed=$3 pattern=$4 output
  shift 4
  passed=0 failed=0
  "$@" >"$work/output" 2>&1
  output=$(cat "$work/output")
  if [[ $passed != "$want_passed" || $failed != "$want_failed" ]]; then
    echo "FAIL: $what: counted $passed passed, $failed failed; expected $want_passed, $want_failed"
    sed 's/^/    /' "$work/output"
    problems=$((problems + 1))
  elif ! grep -Eq -- "$pattern" <<<"$output"; then
    echo "FAIL: $what: no line /$pattern/ in:"
    sed 's/^/    /' "$work/output"
    problems=$((problems + 1))
  else
    echo "ok: $what"
  fi
}

# --- vitest (the fields of its JSON reporter, as vitest 4 writes them)
vitest_report() {  # FILE PASSED FAILED FAILED_SUITES PENDING TODO SUCCESS TEST_RESULTS_JSON
  cat >"$1" <<JSON
{"numTotalTestSuites":3,"numPassedTestSuites":2,"numFailedTestSuites":$4,"numPendingTestSuites":0,
 "numTotalTests":$(($2 + $3 + $5 + $6)),"numPassedTests":$2,"numFailedTests":$3,"numPendingTests":$5,
 "numTodoTests":$6,"startTime":1,"success":$7,"testResults":$8}
JSON
}
passing_file='{"name":"/ui/src/a.test.ts","status":"passed","message":"","assertionResults":[{"title":"works","fullName":"a works","status":"passed"}]}'
throwing_file='{"name":"/ui/src/b.test.ts","status":"failed","message":"Failed to resolve import \"./gone\"","assertionResults":[]}'
failing_test_file='{"name":"/ui/src/c.test.ts","status":"failed","message":"","assertionResults":[{"title":"adds","fullName":"c adds","status":"failed"}]}'
skipping_file='{"name":"/ui/src/d.test.ts","status":"passed","message":"","assertionResults":[{"title":"later","fullName":"d later","status":"skipped"}]}'

vitest_report "$work/clean.json" 5 0 0 0 0 true "[$passing_file]"
expect "vitest: a clean run counts its tests" 5 0 '^$' count_vitest "$work/clean.json" 0

vitest_report "$work/suite.json" 5 0 1 0 0 false "[$passing_file,$throwing_file]"
expect "vitest: a file that fails outside its tests is a failure" 5 1 'b\.test\.ts failed outside its tests: Failed to resolve' \
  count_vitest "$work/suite.json" 1

vitest_report "$work/test.json" 5 1 1 0 0 false "[$passing_file,$failing_test_file]"
expect "vitest: a failed test counts once, not once more for its file" 5 1 '^$' count_vitest "$work/test.json" 1

vitest_report "$work/bare-suite.json" 5 0 2 0 0 false "[]"
expect "vitest: failed suites without a failed test or file entry still fail" 5 1 'failed suite' \
  count_vitest "$work/bare-suite.json" 1

vitest_report "$work/unhandled.json" 5 0 0 0 0 true "[$passing_file]"
expect "vitest: a non-zero exit with no failure counted is one" 5 1 'vitest exited 1' count_vitest "$work/unhandled.json" 1

vitest_report "$work/unsuccessful.json" 5 0 0 0 0 false "[$passing_file]"
expect "vitest: success false with no failure counted is one" 5 1 'did not succeed' count_vitest "$work/unsuccessful.json" 0

vitest_report "$work/skipped.json" 5 0 0 1 1 true "[$passing_file,$skipping_file]"
expect "vitest: skipped and todo tests are failures" 5 2 'did not run \(skipped\): .*d later' \
  count_vitest "$work/skipped.json" 0

expect "vitest: no report is a failure" 0 1 'left no report' count_vitest "$work/missing.json" 1
printf '{"numPassedTests":3,' >"$work/cut.json"
expect "vitest: a report cut short is a failure" 0 1 'could not be read' count_vitest "$work/cut.json" 1
printf '{"success":true,"testResults":[]}' >"$work/empty.json"
expect "vitest: a report without counts is a failure" 0 1 'could not be read' count_vitest "$work/empty.json" 0

# --- ctest (its console log, and its LastTest.log for the reasons)
cat >"$work/ctest-skipped.log" <<'LOG'
Test project /build/linux
    Start 1: text.ok
1/4 Test #1: text.ok ..........................   Passed    0.02 sec
    Start 2: wine.apps
2/4 Test #2: wine.apps ........................***Skipped   0.00 sec
    Start 3: SignInServerTest.PageIsServedOnIpv6LoopbackToo
3/4 Test #3: SignInServerTest.PageIsServedOnIpv6LoopbackToo ...***Skipped   0.00 sec
    Start 4: text.other
4/4 Test #4: text.other .......................   Passed    0.01 sec

100% tests passed, 0 tests failed out of 4

Total Test time (real) =   0.06 sec

The following tests did not run:
	  2 - wine.apps (Skipped)
	  3 - SignInServerTest.PageIsServedOnIpv6LoopbackToo (Skipped)
LOG
cat >"$work/ctest-skipped.details.log" <<'LOG'
2/4 Testing: wine.apps
2/4 Test: wine.apps
Command: "/usr/bin/bash" "run.sh" "apps"
Directory: /build/linux/tests/wine
"wine.apps" start time: Dec 14 16:33 UTC
Output:
----------------------------------------------------------
skipped: /build/windows/src/main/nimbradock.exe does not exist (build the windows preset first)
<end of output>
Test time =   0.00 sec
----------------------------------------------------------
Test Passed.
3/4 Testing: SignInServerTest.PageIsServedOnIpv6LoopbackToo
3/4 Test: SignInServerTest.PageIsServedOnIpv6LoopbackToo
Output:
----------------------------------------------------------
[ RUN      ] SignInServerTest.PageIsServedOnIpv6LoopbackToo
tests/browser_auth/sign_in_server_test.cpp:278: Skipped
no IPv6 loopback (::1) on this machine
[  SKIPPED ] SignInServerTest.PageIsServedOnIpv6LoopbackToo (0 ms)
<end of output>
LOG
expect "ctest: skipped tests are failures, named" 2 2 'did not run \(Skipped\): wine\.apps' \
  count_ctest "$work/ctest-skipped.log" "$work/ctest-skipped.details.log"
expect "ctest: a skip's reason comes from its output" 2 2 'nimbradock\.exe does not exist' \
  count_ctest "$work/ctest-skipped.log" "$work/ctest-skipped.details.log"
expect "ctest: a GTEST_SKIP's message comes with it" 2 2 'no IPv6 loopback \(::1\) on this machine' \
  count_ctest "$work/ctest-skipped.log" "$work/ctest-skipped.details.log"
expect "ctest: skips count without the details log too" 2 2 'did not run \(Skipped\): SignInServerTest' \
  count_ctest "$work/ctest-skipped.log"

cat >"$work/ctest-mixed.log" <<'LOG'
60% tests passed, 2 tests failed out of 5

The following tests did not run:
	  2 - skipper (Skipped)
	  6 - dis (Disabled)

The following tests FAILED:
	  4 - missing (Not Run)
	  5 - bad (Failed)
Errors while running CTest
LOG
expect "ctest: failed, not run, skipped and disabled tests are all failures" 2 4 'did not run \(Disabled\): dis' \
  count_ctest "$work/ctest-mixed.log"

cat >"$work/ctest-cut.log" <<'LOG'
Test project /build/linux
    Start 1: text.ok
1/9 Test #1: text.ok ..........................   Passed    0.02 sec
    Start 2: wine.discovery
LOG
expect "ctest: a log without totals is a failure" 0 1 'holds no totals' count_ctest "$work/ctest-cut.log"
printf 'Test project /build/linux\nNo tests were found!!!\n' >"$work/ctest-none.log"
expect "ctest: a run that found no tests is a failure" 0 1 'holds no totals' count_ctest "$work/ctest-none.log"

cat >"$work/ctest-clean.log" <<'LOG'
100% tests passed, 0 tests failed out of 1

Total Test time (real) =   0.02 sec
LOG
expect "ctest: a clean run counts its tests" 1 0 '^$' count_ctest "$work/ctest-clean.log"

# --- the fuzzers' final statistics
fuzz_log() { printf 'INFO: Seed: 1\n#2\tINITED cov: 10 ft: 11 corp: 1/1b\nDone %s runs in 60 second(s)\nstat::number_of_executed_units: %s\nstat::new_units_added: 3\n' "$2" "$2" >"$1"; }
fuzz_log "$work/fuzz-enough.log" 10000
fuzz_log "$work/fuzz-short.log" 9999
printf 'INFO: Seed: 1\n==1==ERROR: libFuzzer: out-of-memory\n' >"$work/fuzz-none.log"
expect "fuzz: 10000 executions are enough" 1 0 '^$' count_check fuzz_ran_enough "$work/fuzz-enough.log"
expect "fuzz: 9999 executions are too few" 0 1 'only 9999 inputs' count_check fuzz_ran_enough "$work/fuzz-short.log"
expect "fuzz: a run without statistics ran nothing known" 0 1 'no execution count' \
  count_check fuzz_ran_enough "$work/fuzz-none.log"

echo
if ((problems)); then
  echo "test-summary-check: $problems case(s) wrong"
  exit 1
fi
echo "test-summary-check: every case counted as it should"
