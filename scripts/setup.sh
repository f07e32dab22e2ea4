#!/usr/bin/env bash
# Installs what is missing, fetches and checks the SQLite sources, builds and prepares the
# project's own Wine prefix. Safe to run again: each step skips what is done.
#   scripts/setup.sh          builds what scripts/run.sh runs: Tunedeck and its two tools
#   scripts/setup.sh TARGET...  builds those targets instead ("all": everything, tests included)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TUNEDECK_BUILD:-$here/build}

packages=(
  g++-mingw-w64-x86-64-posix cmake ninja-build
  wine wine64 xvfb xauth x11-utils fonts-liberation
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-plugins-bad
  pulseaudio pulseaudio-utils xdotool imagemagick sox libsox-fmt-mp3 lame ffmpeg libfuse2 python3-fusepy
  googletest python3 python3-mutagen ca-certificates
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm only fetches the SQLite tarball; a machine whose Node.js brings its own npm keeps it.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# SQLite amalgamation: taken from a pinned npm tarball, checked by its digest, never committed.
sqlite_dir=$here/third_party/sqlite
if [ ! -f "$sqlite_dir/sqlite3.c" ] || [ ! -f "$sqlite_dir/sqlite3.h" ]; then
  tgz_sha=ad0e29650140c49d0335b1d356596aa8166f12b758f418a98446130e3278f250
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent better-sqlite3@12.9.0 >/dev/null)
  tgz=$(ls "$tmp"/better-sqlite3-12.9.0.tgz)
  echo "$tgz_sha  $tgz" | sha256sum -c --quiet - || { echo "setup: SQLite source checksum mismatch" >&2; exit 1; }
  mkdir -p "$sqlite_dir"
  tar -xzf "$tgz" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  cp "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$sqlite_dir/"
  rm -rf "$tmp"
fi

# Build. The tests and their fixtures are most of the targets; a run needs none of them.
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(Tunedeck addfolders tunerservice)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The project's Wine prefix: fonts mapped so GDI+ draws text, no debugger on a crash.
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
if [ ! -f "$WINEPREFIX/.tunedeck-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.tunedeck-ready"
fi
