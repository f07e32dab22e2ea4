# Sourced: gives the caller a display and a sound server when it has none.
# Xvfb stands in for a screen and PulseAudio's null sink for the speaker.
start_display() {
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    local n=${1:-77}
    while [ -e /tmp/.X$n-lock ] && ! DISPLAY=:$n xdpyinfo >/dev/null 2>&1; do n=$((n + 1)); done
    if ! DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
      Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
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
  fi
}
