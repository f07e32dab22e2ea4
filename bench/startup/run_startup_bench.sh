#!/usr/bin/env bash
# Start-up of Tunedeck.exe under Wine with a large library and a saved queue: from the start
# of the process to its main window being shown (mapped on the X display), median of runs.
#   bench/startup/run_startup_bench.sh [library file] [runs]
# The library file defaults to the one scan_bench made from 50,000 files. Each run starts
# from the same copy of the library and of a configuration whose saved queue holds 12 titles
# (the player empties the saved queue when it loads it) and is ended by its process id.
# The first run of a file without the indexes is timed on its own: it makes them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TUNEDECK_BUILD:-$here/build}
library=${1:-$build/benchdata/tunedeck50000/Tunedeck.sql}
runs=${2:-7}
work=$build/benchdata/startup
[ -f "$library" ] || { echo "no library $library: run bench/scan/run_scan_bench.sh first" >&2; exit 1; }

export WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX=$work/prefix
rm -rf "$work"; mkdir -p "$work"
cp -a "$build/wineprefix" "$WINEPREFIX"
datadir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Kelvar

n=91; while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=:$n
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wineserver -p 60 || true

# The saved queue: the configuration file as the program creates it, with 12 titles queued.
python3 - "$work/Tunedeck.cfg" "$library" <<'PY'
import sqlite3, sys
lib = sqlite3.connect(sys.argv[2])
ids = [r[0] for r in lib.execute("SELECT id FROM Tmedia WHERE id > 0 ORDER BY id LIMIT 12 OFFSET 1000")]
cfg = sqlite3.connect(sys.argv[1])
for sql in ["CREATE TABLE Tconfig(tag VARCHAR(8) PRIMARY KEY, value VARCHAR(4));",
            "CREATE TABLE Tplaying(x INTEGER PRIMARY KEY, id INTEGER);",
            "CREATE TABLE Thistory(x INTEGER PRIMARY KEY, id INTEGER, prev INTEGER);",
            "CREATE TABLE Tstations(x INTEGER PRIMARY KEY, name  VARCHAR(20), channel INTEGER);"]:
    cfg.execute(sql)
cfg.executemany("INSERT INTO Tplaying(id) VALUES(?)", [(i,) for i in ids])
cfg.commit()
PY
cp "$library" "$work/Tunedeck.sql"
python3 - "$work/Tunedeck.sql" "$work/Tunedeck-old.sql" <<'PY'
import shutil, sqlite3, sys
shutil.copy(sys.argv[1], sys.argv[2])
db = sqlite3.connect(sys.argv[2])
for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'I%'").fetchall():
    db.execute("DROP INDEX " + name)
db.commit()
PY

# One start: the time in ms from the exec of the process to its main window being mapped.
start_once() {
  mkdir -p "$datadir"
  cp "$1" "$datadir/Tunedeck.sql"; cp "$work/Tunedeck.cfg" "$datadir/Tunedeck.cfg"
  local t0 t1 pid
  t0=$(date +%s%N)
  wine "$build/Tunedeck.exe" & pid=$!
  until xdotool search --onlyvisible --name '^TRAVO Media Player$' >/dev/null 2>&1; do sleep 0.005; done
  t1=$(date +%s%N)
  kill $pid; wait $pid 2>/dev/null || true
  # The player loads the saved queue before the window is shown, and empties it then.
  left=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*) FROM Tplaying').fetchone()[0])" "$datadir/Tunedeck.cfg")
  [ "$left" = 0 ] || echo "warning: the saved queue was not loaded ($left rows left)" >&2
  echo $(( (t1 - t0) / 1000000 ))
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); library: $library ($(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*)-1 FROM Tmedia').fetchone()[0])" "$library") titles)"
start_once "$work/Tunedeck.sql" >/dev/null  # the prefix's first start of this program
times=()
for _ in $(seq "$runs"); do times+=("$(start_once "$work/Tunedeck.sql")"); done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "start-up to the shown main window, 12 titles queued: median $median ms over $runs runs ($sorted ms)"
old=()
for _ in 1 2 3; do old+=("$(start_once "$work/Tunedeck-old.sql")"); done
echo "first start with a library file without the indexes (they are made during it): ${old[*]} ms"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
