#!/usr/bin/env bash
# Sets everything up and starts Tunedeck under Wine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
. "$here/scripts/session.sh"
STARTED_DISPLAY=0
start_display 50
start_audio
export WINEPREFIX=$here/build/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
# On first use, a small demo library made by the fixture generator (tagged MP3 files and a
# video clip), and where to find it from inside Tunedeck.
demo="$here/build/demo-library"
if [ ! -f "$demo/.complete" ]; then
  echo "Making a demo library in $demo (first run only)..."
  python3 "$here/tools/fixtures/make_fixtures.py" "$demo" --clean --files 40 --duration 20 --video 1 >/dev/null \
    && touch "$demo/.complete"
fi
if [ -f "$demo/.complete" ]; then
  echo "Demo library: on the settings screen (gear button) tap the folder-with-magnifier button,"
  echo "tap a folder in the list, then type this folder into the path field and tap the"
  echo "folder-with-arrow button to add it:"
  echo "  Z:$(printf '%s' "$demo" | tr '/' '\\')"
fi
if [ "$STARTED_DISPLAY" = 1 ]; then
  echo "No display was found, so Tunedeck runs on the virtual display $DISPLAY."
  echo "To see it: 'import -display $DISPLAY -window root shot.png', or"
  echo "'apt-get install x11vnc; x11vnc -display $DISPLAY -localhost' and a VNC viewer on 127.0.0.1:5900."
fi
# The car computer's System Access Service is not here: our substitute serves the tuner's pipe,
# with the stations of build/tools/stations.txt.
wine "$here/build/tools/tunerservice.exe" >/dev/null 2>&1 &
trap 'wine "$here/build/tools/tunerservice.exe" --send stop >/dev/null 2>&1 || true' EXIT
echo "Starting Tunedeck (close its window or press Ctrl+C to stop)."
wine "$here/build/Tunedeck.exe"
