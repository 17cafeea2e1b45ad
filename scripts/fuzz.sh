#!/usr/bin/env bash
# Builds the request-reader fuzzer with Debian's clang (libFuzzer + ASan + UBSan), outside the
# main CMake build, and runs it for a bounded time.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${root}/build/fuzz"
mkdir -p "${out}/corpus"

sources=(
  fuzz/request_fuzzer.cpp
  src/browser_auth/http_request.cpp
  src/browser_auth/http_response.cpp
  src/browser_auth/constant_time.cpp
  src/browser_auth/host_check.cpp
  src/browser_auth/routes.cpp
  src/browser_auth/session_cookie.cpp
  src/browser_auth/sign_in_payloads.cpp
  src/browser_auth/utf8_text.cpp
)
cd "${root}"
clang++ -std=c++2b -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc "${sources[@]}" -o "${out}/request_fuzzer"

cp -n fuzz/seeds/* "${out}/corpus/" 2>/dev/null || true
cd "${out}"
# The fuzzer's progress lines go to a log; a finding prints the log's end and fails the run.
log="${out}/fuzz.log"
if ./request_fuzzer -max_total_time="${seconds}" -max_len=16384 -dict="${root}/fuzz/request.dict" \
  -print_final_stats=1 corpus >"${log}" 2>&1; then
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "${log}" || true
  echo "fuzz: ${seconds} s without a finding (log: ${log})"
else
  tail -n 60 "${log}"
  echo "fuzz: the fuzzer found a failing input (log: ${log})" >&2
  exit 1
fi
