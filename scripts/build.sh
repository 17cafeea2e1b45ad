#!/usr/bin/env bash
# The one install-and-build path of the README's two commands: installs what is needed
# (scripts/install-deps.sh), then configures and builds the presets asked for.
#
# Usage: scripts/build.sh [linux] [windows] [linux-asan]     (default: linux)
#   linux       the dock with its view built in (build/linux)
#   windows     the MinGW-w64 cross build and its installer (build/windows)
#   linux-asan  the unit tests under ASan/UBSan (build/asan)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

presets=("$@")
((${#presets[@]})) || presets=(linux)

bash scripts/install-deps.sh
for preset in "${presets[@]}"; do
  case $preset in
    linux) extra=(-DNIMBRADOCK_BUILD_UI=ON) ;;
    windows | linux-asan) extra=() ;;
    *) echo "build: unknown preset $preset (linux, windows, linux-asan)" >&2; exit 2 ;;
  esac
  echo "== build: $preset"
  cmake --preset "$preset" "${extra[@]}" >/dev/null
  cmake --build --preset "$preset"
  # The per-user installer (NSIS) is part of every Windows build, so its tests always have it.
  if [[ $preset == windows ]]; then cmake --build --preset windows --target installer; fi
done
