#!/usr/bin/env bash
# Installs everything the project builds, runs and tests with: the Debian packages (as root) and
# the view's npm packages from the committed lock file. Safe to run again: apt-get skips what is
# there, and npm ci runs only when ui/node_modules is missing or was installed from another lock.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  clang clang-format clang-tidy clang-tidy-16 libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  libgcrypt20-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev libcurl4-openssl-dev nsis python3-cryptography
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libkeybinder-3.0-dev zlib1g-dev libjpeg-dev
  wine wine64 xvfb xauth openbox xdotool x11-utils imagemagick python3
  chromium xdg-utils openssl libclang-rt-16-dev
)
# Node.js may come from Debian or from an image that ships its own build with npm inside;
# only ask Debian for what is missing.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows build restores the WebView2 SDK from NuGet with the .NET SDK's `dotnet restore`
# (cmake/WebView2Sdk.cmake). Debian has no .NET SDK; our machines come with it. Without it the
# Windows build stops and says what to do (or name an unpacked SDK in NIMBRADOCK_WEBVIEW2_SDK_DIR).
command -v dotnet >/dev/null ||
  echo "install-deps: no \`dotnet\` (the .NET SDK): the Windows build will need NIMBRADOCK_WEBVIEW2_SDK_DIR" >&2

# The view's packages: the builds embed the view and the sign-in page's identity library.
lock=$root/ui/package-lock.json
installed=$root/ui/node_modules/.package-lock.json
if [[ ! -f $installed || $lock -nt $installed ]]; then
  (cd "$root/ui" && npm ci --no-audit --no-fund --loglevel=error)
fi
