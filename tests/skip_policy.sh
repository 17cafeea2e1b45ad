#!/usr/bin/env bash
# Runs a test that skips itself (exit 77) when something it needs is missing: the Windows build,
# Chromium, the view's packages. Run by hand, the skip stands and the test says why. Under the
# test command (NIMBRADOCK_NO_SKIP=1) nothing may skip: the skip is a failure, with its reason.
# Usage: skip_policy.sh COMMAND [ARGUMENTS...]
set -uo pipefail
readonly kSkipped=77
"$@"
status=$?
if ((status == kSkipped)) && [[ ${NIMBRADOCK_NO_SKIP:-} == 1 ]]; then
  echo "FAIL: this test skipped itself (its reason is above), and under the test command (NIMBRADOCK_NO_SKIP=1) every test must run" >&2
  exit 1
fi
exit "$status"
