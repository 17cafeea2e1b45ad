#!/usr/bin/env bash
# Builds the fuzzers with Debian's clang (libFuzzer + ASan + UBSan) and runs each for a bounded
# time:
#   request_fuzzer  the sign-in server's request reader and router (built here, outside CMake);
#   channel_fuzzer  the page's ways into the core: the bridge's messages, the WebSocket frames and
#                   handshake of `serve`, and every command of the table through the dispatcher
#                   (built with the core by the linux-fuzz preset; Clang 16, which announces its
#                   C++20 concepts as 201907 although it implements what libstdc++ 12's <expected>
#                   needs, so the preset says 202002 as scripts/static-checks.sh does).
# A run counts only when each fuzzer executed at least 10,000 inputs (its final statistics say
# how many): a fuzzer that starts and stops at once, or never gets past its corpus, finds nothing.
# Usage: scripts/fuzz.sh [seconds]   (default 60, for each fuzzer)
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/test-counting.sh
source "${root}/scripts/test-counting.sh"
out="${root}/build/fuzz"
mkdir -p "${out}/corpus" "${out}/channel-corpus"

sources=(
  fuzz/request_fuzzer.cpp
  src/net/request_head.cpp
  src/net/request_reader.cpp
  src/net/response.cpp
  src/net/constant_time.cpp
  src/net/host_check.cpp
  src/net/utf8_text.cpp
  src/browser_auth/routes.cpp
  src/browser_auth/session_cookie.cpp
  src/browser_auth/sign_in_payloads.cpp
)
cd "${root}"
# Clang 16, as the channel fuzzer's preset: the sign-in code uses std::expected, which Debian's
# libstdc++ offers Clang only once it says it has C++20 concepts.
clang++-16 -std=c++2b -O1 -g -fno-omit-frame-pointer -U__cpp_concepts -D__cpp_concepts=202002L \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Isrc "${sources[@]}" -o "${out}/request_fuzzer"

echo "== fuzz: building the channel fuzzer (preset linux-fuzz)"
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz --target channel_fuzzer >"${out}/channel-build.log" 2>&1 ||
  { tail -n 40 "${out}/channel-build.log"; echo "fuzz: the channel fuzzer did not build" >&2; exit 1; }

cp -n fuzz/seeds/* "${out}/corpus/" 2>/dev/null || true
cp -n fuzz/channel_seeds/* "${out}/channel-corpus/" 2>/dev/null || true

# Runs one fuzzer; its progress lines go to a log, and what it says at the end to NAME.report:
# the final stats, or the log's end when it found something, could not run or ran too few inputs.
run_fuzzer() {
  local name=$1 program=$2 corpus=$3 dict=$4 max_len=$5 log="${out}/$1.log" report="${out}/$1.report" shortfall
  rm -f "${log}"
  if (cd "${out}" && "${program}" -max_total_time="${seconds}" -timeout=20 -max_len="${max_len}" -dict="${dict}" \
    -print_final_stats=1 "${corpus}" >"${log}" 2>&1); then
    if ! shortfall=$(fuzz_ran_enough "${log}"); then
      { tail -n 20 "${log}"
        echo "fuzz: ${name} failed: ${shortfall}"; } >"${report}"
      return 1
    fi
    { grep -E '^stat::number_of_executed_units|^stat::new_units_added' "${log}" || true
      echo "fuzz: ${name} ran ${seconds} s without a finding (log: ${log})"; } >"${report}"
  else
    { tail -n 60 "${log}"
      echo "fuzz: ${name} failed: a failing input, or the fuzzer could not run (log: ${log})"; } >"${report}"
    return 1
  fi
}

# Each fuzzer is one process on one core: both run at once.
rm -f "${out}/request.report" "${out}/channel.report"
status=0
run_fuzzer request "${out}/request_fuzzer" corpus "${root}/fuzz/request.dict" 16384 &
request=$!
run_fuzzer channel "${root}/build/linux-fuzz/fuzz/channel_fuzzer" channel-corpus "${root}/fuzz/channel.dict" 65536 ||
  status=1
wait "${request}" || status=1
cat "${out}/request.report" "${out}/channel.report"
exit $status
