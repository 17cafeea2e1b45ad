#!/usr/bin/env bash
# The native code's formatting and static checks, as the test command runs them:
#   clang-format: every C++ file of the repository as .clang-format says (a file it would change
#                 fails the check; `clang-format -i FILE` fixes it);
#   clang-tidy:   every source file under src/ that the Linux build compiles, with .clang-tidy
#                 (any finding fails the check).
# Usage: scripts/static-checks.sh [--build DIR]                 (default build/linux, configured)
#        scripts/static-checks.sh [--build DIR] --tidy-only FILE...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/linux
tidy_only=0
files=()
while (($#)); do
  case $1 in
    --build) build=$(realpath "$2"); shift ;;
    --tidy-only) tidy_only=1 ;;
    *)
      # A folder here would be taken as a pattern of files by run-clang-tidy, and would quietly
      # check whatever the build holds under it instead of the sources.
      [[ -f $1 ]] || { echo "static-checks: $1 is not a source file (a build folder goes after --build)" >&2; exit 2; }
      files+=("$(realpath "$1")")
      ;;
  esac
  shift
done
cd "$root"
status=0

if ((!tidy_only)); then
  # The checkout's files; outside a checkout (an unpacked archive) the source folders' files.
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.inc')
  else
    mapfile -t sources < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) | sort)
  fi
  unformatted=()
  for file in "${sources[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
  done
  if ((!${#sources[@]})); then
    # No file checked is no check: never a pass.
    echo "clang-format: found no C++ files to check in $root"
    status=1
  elif ((${#unformatted[@]})); then
    echo "clang-format: ${#unformatted[@]} file(s) differ from .clang-format (clang-format -i FILE):"
    printf '  %s\n' "${unformatted[@]}"
    status=1
  else
    echo "clang-format: all ${#sources[@]} files as .clang-format says"
  fi
fi

[[ -f $build/compile_commands.json ]] || { echo "clang-tidy: $build/compile_commands.json is missing; configure first" >&2; exit 1; }
if ((!${#files[@]})); then
  mapfile -t files < <(python3 - "$build/compile_commands.json" "$root/src/" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
print("\n".join(sorted({e["file"] for e in entries if e["file"].startswith(sys.argv[2]) and e["file"].endswith(".cpp")})))
PY
  )
fi
# Clang 16 knows C++23 as c++2b. It also announces its C++20 concepts as 201907 although it
# implements what libstdc++ 12's <expected> uses, which that header only offers from 202002 on.
tidy_args=(-extra-arg=-std=c++2b -extra-arg=-U__cpp_concepts -extra-arg=-D__cpp_concepts=202002L)
log=$build/clang-tidy.log
if run-clang-tidy-16 -quiet -j 2 -p "$build" "${tidy_args[@]}" "${files[@]}" >"$log" 2>&1 \
  && ! grep -qE '(warning|error): ' "$log"; then
  echo "clang-tidy: ${#files[@]} files without findings"
else
  grep -E '(warning|error): |terminated by signal' "$log" | sort -u | head -n 100
  echo "clang-tidy: findings above (whole log: $log)"
  status=1
fi
exit $status
