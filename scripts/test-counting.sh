# The counting of the test command (scripts/test.sh), sourced by it and by its own check
# (scripts/test-summary-check.sh), which feeds these functions made-up reports.
#
# Each count_* function adds to the globals `passed` and `failed`, and prints one line
# "counted as failed: ..." for every failure it counts that no test printed itself: a test that
# did not run, a file that failed outside its tests, a run that left no totals. Nothing may be
# skipped under the test command, so a skip is a failure here.

passed=${passed:-0}
failed=${failed:-0}

# The fewest inputs each fuzzer must have run for its run to count (scripts/fuzz.sh).
kMinFuzzExecutions=10000

note_failure() { echo "counted as failed: $*"; }

# count_check COMMAND...: runs one check that counts as one test.
count_check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# count_vitest REPORT EXIT_STATUS: adds the results of a `vitest run --reporter=json` report.
# A failed test counts once; a test file that failed outside its tests (an import that does not
# resolve, a throw at its top level, a failing beforeAll) counts once more; a skipped or todo test
# counts as a failure; and a run that failed (exit status, or `success: false`) with nothing
# counted as failed counts as one failure (an unhandled rejection fails the run but no test).
count_vitest() {
  local report=$1 status=$2 summary line counts vp vf
  local -a notes=()
  if [[ ! -s $report ]]; then
    failed=$((failed + 1))
    note_failure "vitest left no report ($report), exit status $status"
    return 0
  fi
  if ! summary=$(node - "$report" <<'JS'
let report;
try {
  report = JSON.parse(require('node:fs').readFileSync(process.argv[2], 'utf8'));
} catch (error) {
  console.error(`count_vitest: ${error.message}`);
  process.exit(1);
}
const number = (key) => {
  if (!Number.isInteger(report[key]) || report[key] < 0) {
    console.error(`count_vitest: no ${key} in the report`);
    process.exit(1);
  }
  return report[key];
};
const notes = [];
let failures = number('numFailedTests') + number('numPendingTests') + number('numTodoTests');
for (const file of report.testResults ?? []) {
  const tests = file.assertionResults ?? [];
  if (file.status === 'failed' && !tests.some((test) => test.status === 'failed')) {
    failures += 1;
    const message = String(file.message ?? '').split('\n')[0];
    notes.push(`the test file ${file.name} failed outside its tests: ${message || '(no message)'}`);
  }
  for (const test of tests) {
    if (test.status === 'pending' || test.status === 'skipped' || test.status === 'todo')
      notes.push(`did not run (${test.status}): ${file.name}: ${test.fullName ?? test.title}`);
  }
}
if (number('numFailedTestSuites') > 0 && failures === 0) {
  failures = 1;
  notes.push(`${report.numFailedTestSuites} failed suite(s) without a failed test`);
}
if (report.success !== true && failures === 0) {
  failures = 1;
  notes.push('the run did not succeed, yet no test failed');
}
console.log(`${number('numPassedTests')} ${failures}`);
for (const note of notes) console.log(note);
JS
  ); then
    failed=$((failed + 1))
    note_failure "the vitest report $report could not be read, exit status $status"
    return 0
  fi
  { read -r counts; mapfile -t notes; } <<<"$summary"
  read -r vp vf <<<"$counts"
  if ((status != 0 && vf == 0)); then
    vf=1
    notes+=("vitest exited $status, yet its report counts no failure (an unhandled error or rejection?)")
  fi
  passed=$((passed + vp))
  failed=$((failed + vf))
  for line in "${notes[@]}"; do
    if [[ -n $line ]]; then note_failure "$line"; fi
  done
  return 0
}

# The output of test NAME in a ctest details log (Testing/Temporary/LastTest.log).
ctest_test_output() {
  local details=$1 name=$2
  awk -v name="$name" '
    /^[0-9]+\/[0-9]+ Testing: / { current = substr($0, index($0, "Testing: ") + 9); inside = 0; next }
    current != name { next }
    $0 == "Output:" { getline; inside = 1; next }
    $0 == "<end of output>" { inside = 0; next }
    inside { print }
  ' "$details"
}

# count_ctest LOG [DETAILS]: adds the totals of a ctest console log. ctest counts a skipped test
# (SKIP_RETURN_CODE, or GTEST_SKIP through SKIP_REGULAR_EXPRESSION) as passed and leaves a
# disabled one out of its totals: both count as failures here, each named with the reason its
# output gives, read from DETAILS (the run's LastTest.log) when it is given. A log without totals
# (ctest could not start, found no tests, or was killed) counts as a failure.
count_ctest() {
  local log=$1 details=${2:-} line total fails entry name kind skipped=0 disabled=0 reason
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ -z $line ]]; then
    failed=$((failed + 1))
    note_failure "$log holds no totals (ctest could not start, found no tests, or was killed)"
    return 0
  fi
  fails=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  while IFS= read -r entry; do
    [[ $entry =~ ^[[:space:]]+[0-9]+\ -\ (.+)\ \((Skipped|Disabled)\)$ ]] || continue
    name=${BASH_REMATCH[1]} kind=${BASH_REMATCH[2]}
    if [[ $kind == Skipped ]]; then skipped=$((skipped + 1)); else disabled=$((disabled + 1)); fi
    reason=
    if [[ -n $details && -f $details ]]; then
      # The first lines that speak of the skip, and the line after each (GTEST_SKIP's message
      # follows "FILE:LINE: Skipped"), without gtest's own summary lines.
      reason=$(ctest_test_output "$details" "$name" | grep -v '^\[' | grep -i -A1 'skip' | grep -v '^--$' |
        head -n 4 || true)
    fi
    note_failure "did not run ($kind): $name${reason:+; its output says:}"
    if [[ -n $reason ]]; then sed 's/^/    /' <<<"$reason"; fi
  done < <(sed -n '/^The following tests did not run:/,/^$/p' "$log")
  passed=$((passed + total - fails - skipped))
  failed=$((failed + fails + skipped + disabled))
  return 0
}

# fuzz_executions LOG: the inputs a libFuzzer run executed, from its final statistics
# (-print_final_stats=1); nothing when the log has none.
fuzz_executions() {
  sed -n -E 's/^stat::number_of_executed_units: *([0-9]+)$/\1/p' "$1" | tail -n 1
}

# fuzz_ran_enough LOG: whether the run executed at least kMinFuzzExecutions inputs; says why not.
fuzz_ran_enough() {
  local executed
  executed=$(fuzz_executions "$1")
  if [[ -z $executed ]]; then
    echo "no execution count in $1 (the run printed no final statistics)"
    return 1
  fi
  if ((executed < kMinFuzzExecutions)); then
    echo "only $executed inputs executed in $1, fewer than $kMinFuzzExecutions"
    return 1
  fi
  return 0
}
