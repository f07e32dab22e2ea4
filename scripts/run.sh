#!/usr/bin/env bash
# Sets everything up, puts music into the library and starts Tunedeck under Wine.
#   scripts/run.sh [FOLDER...]
# Each FOLDER (a path on this machine) is added to the library and scanned before Tunedeck
# starts, by the program's own library and scanner code (build/tools/addfolders.exe); with
# none, the demo library is, made on first use. Unless the title saved at the last exit is
# still in the library, the first music title becomes the current one, and Tunedeck plays it
# as it starts.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TUNEDECK_BUILD:-$here/build}
folders=()
for f in "$@"; do
  [ -d "$f" ] || { echo "run.sh: $f is no folder" >&2; exit 1; }
  folders+=("$(cd "$f" && pwd)")
done
TUNEDECK_BUILD=$build "$here/scripts/setup.sh"
. "$here/scripts/session.sh"
export WINEPREFIX=${TUNEDECK_PREFIX:-$build/wineprefix} WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
service_started=0
finish() {
  if [ "$service_started" = 1 ]; then
    wine "$build/tools/tunerservice.exe" --send stop >/dev/null 2>&1 || true
  fi
  stop_session
}
trap finish EXIT
trap "exit 129" HUP
trap "exit 130" INT
trap "exit 143" TERM
start_display 50
start_audio

if [ ${#folders[@]} -eq 0 ]; then
  # A small demo library made by the fixture generator: tagged MP3 files and a video clip.
  demo="$build/demo-library"
  if [ ! -f "$demo/.complete" ]; then
    echo "Making a demo library in $demo (first run only)..."
    python3 "$here/tools/fixtures/make_fixtures.py" "$demo" --clean --files 40 --duration 20 --video 1 >/dev/null
    touch "$demo/.complete"
  fi
  folders=("$demo")
fi
# Wine shows the machine's root as drive Z:.
winfolders=()
for f in "${folders[@]}"; do winfolders+=("Z:${f//\//\\}"); done
echo "Adding to the library and scanning: ${folders[*]}"
wine "$build/tools/addfolders.exe" "${winfolders[@]}"

if [ "$STARTED_DISPLAY" = 1 ]; then
  echo "No display was found, so Tunedeck runs on the virtual display $DISPLAY."
  echo "To see it: 'import -display $DISPLAY -window root shot.png', or"
  echo "'apt-get install x11vnc; x11vnc -display $DISPLAY -localhost' and a VNC viewer on 127.0.0.1:5900."
fi
# The car computer's System Access Service is not here: our substitute serves the tuner's pipe,
# with the stations of build/tools/stations.txt.
wine "$build/tools/tunerservice.exe" >/dev/null 2>&1 &
service_started=1
echo "Starting Tunedeck (close its window or press Ctrl+C to stop)."
wine "$build/Tunedeck.exe"
