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
if [ -x "$here/scripts/run-extras.sh" ]; then . "$here/scripts/run-extras.sh"; fi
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
