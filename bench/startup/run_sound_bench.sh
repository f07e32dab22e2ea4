#!/usr/bin/env bash
# Time to sound: from a program's exec to the first audible sample of the title it resumes,
# recorded from a PulseAudio null sink of the bench's own (so no other program's sound is
# taken for it), side by side in one run, each program in turn:
#   - Tunedeck.exe with a large library, 12 titles queued and a saved current title, which it
#     resumes at start with no tap, as in a car at the ignition;
#   - the floor on this platform: tools/probe/graphprobe.exe, a bare DirectShow graph
#     rendering and running the same file, nothing else;
#   - mpd with a state file that resumes the same file, playing to the same kind of sink.
# Then Tunedeck's steps up to the sound, from the start-up trace it writes (base/StartupTrace.h)
# and the recorded first sample.
#   bench/startup/run_sound_bench.sh [library file] [runs]
# The library defaults to the one scan_bench made from 50,000 files; when there is none, one
# of SYNTH_TITLES (50000) titles is made for the bench with the program's own schema. The title
# resumed is a 20 s tone added to that library by the program's scanner (tools/addfolders).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TUNEDECK_BUILD:-$here/build}
library=${1:-$build/benchdata/tunedeck50000/Tunedeck.sql}
runs=${2:-7}
work=$build/benchdata/sound
probe=$build/tools/graphprobe.exe
for f in "$build/Tunedeck.exe" "$probe" "$build/tools/addfolders.exe"; do
  [ -f "$f" ] || { echo "no $f: cmake --build build --target Tunedeck graphprobe addfolders" >&2; exit 1; }
done
need=()
for p in mpd mpc; do command -v "$p" >/dev/null 2>&1 || need+=("$p"); done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX=$work/prefix
rm -rf "$work"; mkdir -p "$work/traces" "$work/music" "$work/mpd" "$work/pulse"
cp -a "$build/wineprefix" "$WINEPREFIX"
datadir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Kelvar
winpath() { echo "Z:${1//\//\\}"; }

# A sound server and a display of the bench's own.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-null-sink sink_name=auto_null" \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >"$work/pulse/log" 2>&1 & pulse=$!
export PULSE_SERVER=unix:$work/pulse/native
n=93; while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
mpd_pid=""
trap 'wineserver -k 2>/dev/null || true; [ -z "$mpd_pid" ] || kill $mpd_pid 2>/dev/null || true; kill $xvfb $pulse 2>/dev/null || true' EXIT
export DISPLAY=:$n
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && pactl info >/dev/null 2>&1 && break; sleep 0.1; done
wineserver -p 60 || true

# The title: a 20 s tone, in a folder of its own that mpd also plays from.
cp "$build/playback/fixtures/tone20s.mp3" "$work/music/tone.mp3"
mkdir -p "$datadir"
if [ -f "$library" ]; then
  cp "$library" "$datadir/Tunedeck.sql"
else
  echo "no $library: a library of ${SYNTH_TITLES:-50000} titles is made for the bench"
  mkdir -p "$work/empty"; wine "$build/tools/addfolders.exe" "$(winpath "$work/empty")" >/dev/null
  python3 - "$datadir/Tunedeck.sql" "${SYNTH_TITLES:-50000}" <<'PY'
import sqlite3, sys
db, n = sqlite3.connect(sys.argv[1]), int(sys.argv[2])
root = db.execute("INSERT INTO Troot(val) VALUES('Z:\\bench')").lastrowid
for i in range(1, n + 1):
    t = db.execute("INSERT INTO Ttitle(val) VALUES(?)", (f"Title {i}",)).lastrowid
    a = db.execute("INSERT INTO Tartist(val) VALUES(?)", (f"Artist {i % 997}",)).lastrowid
    al = db.execute("INSERT INTO Talbum(val) VALUES(?)", (f"Album {i % 4001}",)).lastrowid
    f = db.execute("INSERT INTO Tfile(val) VALUES(?)", (f"Z:\\bench\\{i % 1000}\\{i}.mp3",)).lastrowid
    db.execute("INSERT INTO Tmedia(hash, title, title_org, artist, artist_org, album, album_org, track, track_org, "
               "genre, genre_org, file, root, folder) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
               (i * 2654435761 % 2**31, t, t, a, a, al, al, i % 12, i % 12, i % 126, i % 126, f, root))
db.commit()
PY
fi
wine "$build/tools/addfolders.exe" "$(winpath "$work/music")" >/dev/null
python3 - "$datadir/Tunedeck.sql" "$datadir/Tunedeck.cfg" <<'PY'
import sqlite3, sys
lib, cfg = sqlite3.connect(sys.argv[1]), sqlite3.connect(sys.argv[2])
tone = lib.execute("SELECT m.id FROM Tmedia m JOIN Tfile f ON f.id = m.file WHERE f.val LIKE '%\\tone.mp3'").fetchone()[0]
queue = [r[0] for r in lib.execute("SELECT id FROM Tmedia WHERE id > 0 AND id <> ? ORDER BY id LIMIT 12 OFFSET 1000", (tone,))]
cfg.execute("DELETE FROM Tplaying")
cfg.executemany("INSERT INTO Tplaying(id) VALUES(?)", [(i,) for i in queue])
for tag, value in (("CurrentMedia", tone), ("CurrentPosition", 0), ("CurrentState", 1)):
    cfg.execute("INSERT OR REPLACE INTO Tconfig(tag, value) VALUES(?, ?)", (tag, str(value)))
cfg.commit()
print(f"library: {lib.execute('SELECT count(*) - 1 FROM Tmedia').fetchone()[0]} titles; resumed title {tone}; 12 queued")
PY
cp "$datadir/Tunedeck.sql" "$work/Tunedeck.sql"; cp "$datadir/Tunedeck.cfg" "$work/Tunedeck.cfg"

# mpd: its database of the folder built once; each start resumes the tone from its state file.
cat >"$work/mpd/mpd.conf" <<CONF
music_directory "$work/music"
db_file "$work/mpd/db"
state_file "$work/mpd/state"
log_file "$work/mpd/log"
bind_to_address "127.0.0.1"
port "6612"
zeroconf_enabled "no"
audio_output {
  type "pulse"
  name "pulse"
}
CONF
: >"$work/mpd/state"
mpd --no-daemon "$work/mpd/mpd.conf" & mpd_pid=$!
for _ in $(seq 400); do mpc -q -p 6612 status >/dev/null 2>&1 && break; sleep 0.05; done
mpc -q -p 6612 update --wait; kill $mpd_pid; wait $mpd_pid 2>/dev/null || true; mpd_pid=""
mpd_state() {
  printf 'sw_volume: 100\nstate: play\ncurrent: 0\ntime: 0.000000\nrandom: 0\nrepeat: 0\nsingle: 0\nconsume: 0\nplaylist_begin\n0:tone.mp3\nplaylist_end\n' >"$work/mpd/state"
}

sound() { python3 "$here/bench/startup/first_sound.py" --timeout 30 ${KEEP:+--keep $KEEP} -- "$@" 2>/dev/null; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
sorted() { printf '%s\n' "$@" | sort -n | tr '\n' ' '; }
tunedeck() {  # trace-file: prints "us-to-sound exec-epoch-us"
  cp "$work/Tunedeck.sql" "$datadir/Tunedeck.sql"; cp "$work/Tunedeck.cfg" "$datadir/Tunedeck.cfg"
  # Kept running a moment after the sound: the trace is written once the window has painted.
  TD_STARTUP_TRACE=$(winpath "$1") KEEP=1.5 sound wine "$build/Tunedeck.exe"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(mpd --version | head -1)"
# The prefix's first start of each program is left out.
tunedeck "$work/traces/td-0.txt" >/dev/null || true
sound wine "$probe" "$(winpath "$work/music/tone.mp3")" 1 >/dev/null || true
td=(); floor=(); mpd=()
for i in $(seq "$runs"); do
  read -r t e <<<"$(tunedeck "$work/traces/td-$i.txt")"; td+=("$t"); echo "$e $t" >"$work/traces/td-$i.sound"
  read -r t _ <<<"$(sound wine "$probe" "$(winpath "$work/music/tone.mp3")" 1)"; floor+=("$t")
  mpd_state; read -r t _ <<<"$(sound mpd --no-daemon "$work/mpd/mpd.conf")"; mpd+=("$t")
done
ms() { awk -v u="$1" 'BEGIN {printf "%.0f", u / 1000}'; }
list_ms() { for u in "$@"; do printf '%s ' "$(ms "$u")"; done; }
tm=$(median "${td[@]}"); fm=$(median "${floor[@]}"); mm=$(median "${mpd[@]}")
echo "to the first audible sample, $runs runs each, taken in turn (ms):"
echo "  minimal DirectShow program (graphprobe): median $(ms "$fm") ($(list_ms $(sorted "${floor[@]}")))"
echo "  Tunedeck, resuming its title:             median $(ms "$tm") ($(list_ms $(sorted "${td[@]}")))"
echo "  mpd, resuming from its state file:        median $(ms "$mm") ($(list_ms $(sorted "${mpd[@]}")))"
echo "  Tunedeck / floor: $(awk -v a="$tm" -v b="$fm" 'BEGIN {printf "%.2f", a / b}')x (goal: at most 1.3x)"

# Tunedeck's steps, each as the median of its end after the exec, with the sound last.
python3 - "$work/traces" "$runs" <<'PY'
import os, statistics, sys
folder, runs = sys.argv[1], int(sys.argv[2])
ends = {}
order = []
for i in range(1, runs + 1):
    exec_us, sound_us = (int(x) for x in open(os.path.join(folder, f'td-{i}.sound')).read().split())
    path = os.path.join(folder, f'td-{i}.txt')
    marks = [l.rstrip('\n').split('\t') for l in open(path) if '\t' in l] if os.path.exists(path) else []
    seen = set()
    for step, at, *_ in marks:
        name = step if step not in seen else step + ' (again)'
        seen.add(step)
        if name not in ends:
            ends[name] = []
            order.append(name)
        ends[name].append((int(at) - exec_us) / 1000.0)
    ends.setdefault('first audible sample', []).append(sound_us / 1000.0)
order.append('first audible sample')
print("Tunedeck's steps: median end after the exec, ms")
for name in order:
    print(f'  {name:40s} {statistics.median(ends[name]):8.1f}')
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
