# Sourced: gives the caller a display and a sound server when it has none, and takes down
# again what it started (stop_session, from the caller's EXIT trap).
# Xvfb stands in for a screen and PulseAudio's null sink for the speaker.
STARTED_DISPLAY=0
STARTED_XVFB=""
STARTED_AUDIO=0
start_display() {
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    local n=${1:-77}
    while [ -e /tmp/.X$n-lock ] && ! DISPLAY=:$n xdpyinfo >/dev/null 2>&1; do n=$((n + 1)); done
    if ! DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
      Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      STARTED_XVFB=$!
      for _ in $(seq 50); do DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    export DISPLAY=:$n
    STARTED_DISPLAY=1
  fi
}
start_audio() {
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 || true
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    STARTED_AUDIO=1
  fi
}
# Wine's own processes of the prefix (its server, explorer) still hold the display for a few
# seconds after the program ends: they are waited for before the display goes.
stop_session() {
  if [ -n "$STARTED_XVFB" ]; then
    [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -w >/dev/null 2>&1 || true
    kill "$STARTED_XVFB" 2>/dev/null || true
    wait "$STARTED_XVFB" 2>/dev/null || true
    STARTED_XVFB=""
  fi
  if [ "$STARTED_AUDIO" = 1 ]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    STARTED_AUDIO=0
  fi
}
