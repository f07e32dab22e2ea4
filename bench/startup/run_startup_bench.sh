#!/usr/bin/env bash
# Start-up of Tunedeck.exe under Wine with a large library and a saved queue, beside a bare
# window program built with the same toolchain (build/bench/bare_window.exe) and the same
# window importing Tunedeck.exe's DLLs (bare_window_imports.exe: the loader's share), in one
# run: each from the exec of its process to its main window being shown (mapped on the X
# display), the three started in turn, median of the runs. Then Tunedeck's own steps, from the start-up
# trace it writes when TD_STARTUP_TRACE names a file (base/StartupTrace.h).
#   bench/startup/run_startup_bench.sh [library file] [runs]
# The library file defaults to the one scan_bench made from 50,000 files. Each run starts
# from the same copy of the library and of a configuration whose saved queue holds 12 titles
# (the player empties the saved queue when it loads it) and is ended by its process id.
# The first run of a file without the indexes is timed on its own: it makes them.
# TUNEDECK_BEFORE=<another Tunedeck.exe> times that program as well, in turn with the others
# (the same library, configuration and prefix): a change's worth, measured in one run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TUNEDECK_BUILD:-$here/build}
library=${1:-$build/benchdata/tunedeck50000/Tunedeck.sql}
runs=${2:-7}
work=$build/benchdata/startup
bare=$build/bench/bare_window.exe
bare_imports=$build/bench/bare_window_imports.exe
[ -f "$library" ] || { echo "no library $library: run bench/scan/run_scan_bench.sh first" >&2; exit 1; }
[ -f "$bare" ] || { echo "no $bare: cmake --build build --target bare_window" >&2; exit 1; }
[ -f "$bare_imports" ] || { echo "no $bare_imports: cmake --build build --target bare_window_imports" >&2; exit 1; }

export WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEPREFIX=$work/prefix
rm -rf "$work"; mkdir -p "$work/traces"
cp -a "$build/wineprefix" "$WINEPREFIX"
datadir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Kelvar

n=91; while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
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

# One start of a program: prints the time in ms from the exec of the process to its window
# being mapped as the X server reports it (MapNotify, taken by an xev listening on the root
# window), then the same to xdotool finding the window mapped, and leaves the process's
# start-up trace in $3 (its exec time on the first line). xdotool is a process started every
# 5 ms, so it finds the window between 5 and 50 ms after its map, later the busier the
# program keeps the processors after the map; the X server's own report has no such lag.
#   start_program exe window-title trace-file
start_program() {
  local t0 t1 pid id hex listener mapped=""
  (stdbuf -oL xev -root -event substructure 2>/dev/null & echo $! >"$3.xev"; wait) |
    while IFS= read -r line; do
      case $line in MapNotify*) IFS= read -r next; echo "${EPOCHREALTIME/./} $next" ;; esac
    done >"$3.maps" &
  listener=$!
  for _ in $(seq 100); do [ -s "$3.xev" ] && break; sleep 0.01; done
  sleep 0.2  # xev has selected the root window's events
  t0=$(date +%s%N)
  TD_STARTUP_TRACE="Z:${3//\//\\}" wine "$1" & pid=$!
  until id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1) && [ -n "$id" ]; do sleep 0.005; done
  t1=$(date +%s%N)
  # The trace is written once the window is painted; the process ends after that.
  for _ in $(seq 400); do [ -s "$3" ] && break; sleep 0.01; done
  kill $pid; wait $pid 2>/dev/null || true
  kill "$(cat "$3.xev")" 2>/dev/null || true
  wait "$listener" 2>/dev/null || true
  hex=$(printf '0x%x' "$id")
  mapped=$(awk -v w="$hex" '{for (i = 2; i <= NF; i++) if ($i == "window" && $(i + 1) == w ",") {print $1; exit}}' "$3.maps")
  if [ -z "$mapped" ]; then
    echo "warning: no MapNotify seen for $hex; the xdotool time stands for it" >&2
    mapped=$((t1 / 1000))
  fi
  printf 'exec\t%s\nmapped (X server)\t%s\nmapped (seen by xdotool)\t%s\n' $((t0 / 1000)) "$mapped" $((t1 / 1000)) >>"$3"
  echo "$(( (mapped - t0 / 1000) / 1000 )) $(( (t1 - t0) / 1000000 ))"
}
start_tunedeck() {  # library-file trace-file [program]
  mkdir -p "$datadir"
  cp "$1" "$datadir/Tunedeck.sql"; cp "$work/Tunedeck.cfg" "$datadir/Tunedeck.cfg"
  start_program "${3:-$build/Tunedeck.exe}" '^TRAVO Media Player$' "$2"
  # The player takes the saved queue out of the file when it loads it, and puts it back with
  # its first save (which writes CurrentState): rows left without that save were never loaded.
  loaded=$(python3 -c "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(int(c.execute('SELECT count(*) FROM Tplaying').fetchone()[0] == 0 or c.execute(\"SELECT count(*) FROM Tconfig WHERE tag='CurrentState'\").fetchone()[0] > 0))" "$datadir/Tunedeck.cfg")
  [ "$loaded" = 1 ] || echo "warning: the saved queue was not loaded" >&2
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); library: $library ($(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT count(*)-1 FROM Tmedia').fetchone()[0])" "$library") titles)"
# The prefix's first start of each program is left out.
start_program "$bare" '^Bare window$' "$work/traces/bare-0.txt" >/dev/null
start_program "$bare_imports" '^Bare window$' "$work/traces/imports-0.txt" >/dev/null
start_tunedeck "$work/Tunedeck.sql" "$work/traces/tunedeck-0.txt" >/dev/null
before=${TUNEDECK_BEFORE:-}
[ -z "$before" ] || start_tunedeck "$work/Tunedeck.sql" "$work/traces/before-0.txt" "$before" >/dev/null
# Each start gives two figures, the X server's map and xdotool's: two arrays per program.
bare_ms=(); imports_ms=(); td_ms=(); before_ms=(); bare_seen=(); imports_seen=(); td_seen=(); before_seen=()
for i in $(seq "$runs"); do
  read -r a b <<<"$(start_program "$bare" '^Bare window$' "$work/traces/bare-$i.txt")"; bare_ms+=("$a"); bare_seen+=("$b")
  read -r a b <<<"$(start_program "$bare_imports" '^Bare window$' "$work/traces/imports-$i.txt")"; imports_ms+=("$a"); imports_seen+=("$b")
  read -r a b <<<"$(start_tunedeck "$work/Tunedeck.sql" "$work/traces/tunedeck-$i.txt")"; td_ms+=("$a"); td_seen+=("$b")
  if [ -n "$before" ]; then
    read -r a b <<<"$(start_tunedeck "$work/Tunedeck.sql" "$work/traces/before-$i.txt" "$before")"; before_ms+=("$a"); before_seen+=("$b")
  fi
done
sorted() { printf '%s\n' "$@" | sort -n | tr '\n' ' '; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
for clock in map xdotool; do
  case $clock in
    map) how="the window's map, as the X server reports it"
         b=("${bare_ms[@]}"); m=("${imports_ms[@]}"); t=("${td_ms[@]}"); o=("${before_ms[@]}") ;;
    *) how="xdotool finding the window mapped (polled every 5 ms)"
       b=("${bare_seen[@]}"); m=("${imports_seen[@]}"); t=("${td_seen[@]}"); o=("${before_seen[@]}") ;;
  esac
  bm=$(median "${b[@]}"); im=$(median "${m[@]}"); tm=$(median "${t[@]}")
  echo "to the shown window, $runs runs each, taken in turn, to $how (ms):"
  echo "  bare window:                   median $bm ($(sorted "${b[@]}"))"
  echo "  bare window, Tunedeck's DLLs:  median $im ($(sorted "${m[@]}"))"
  echo "  Tunedeck, 12 titles queued:    median $tm ($(sorted "${t[@]}"))"
  echo "  ratio of the medians:          $(ratio "$tm" "$bm")x (goal: at most 1.5x)"
  if [ -n "$before" ]; then
    om=$(median "${o[@]}")
    echo "  $before:"
    echo "                                 median $om ($(sorted "${o[@]}")), ratio $(ratio "$om" "$bm")x"
  fi
done

# Each step's time: from the end of the step before it (the exec for the first) to its own end,
# median over the runs; the steps in the order the program marks them. Beside it the processor
# time the process used in the step (from the trace's third column), which the machine's load
# changes far less than the wall-clock time.
python3 - "$work/traces" "$runs" "$before" <<'PY'
import os, statistics, sys
folder, runs = sys.argv[1], int(sys.argv[2])
def read(name):
    rows = [l.rstrip('\n').split('\t') for l in open(os.path.join(folder, name)) if '\t' in l]
    marks = [(r[0], int(r[1]), int(r[2]) if len(r) > 2 else None) for r in rows]
    extra = {k: v for k, v, _ in marks[-3:]}  # exec and the two maps, added by the bench
    steps, prev, prev_cpu = [], extra['exec'], None
    for step, at, cpu in marks[:-3]:
        used = (cpu - prev_cpu) / 1000.0 if cpu is not None and prev_cpu is not None and cpu else None
        steps.append((step, (at - prev) / 1000.0, (at - extra['exec']) / 1000.0, used))
        prev = at
        if cpu: prev_cpu = cpu
    steps.append(('(window mapped, X server)', None, (extra['mapped (X server)'] - extra['exec']) / 1000.0, None))
    steps.append(('(window mapped, seen by xdotool)', None, (extra['mapped (seen by xdotool)'] - extra['exec']) / 1000.0, None))
    return steps
programs = [('bare', 'bare window'), ('imports', "bare window with Tunedeck's DLLs"), ('tunedeck', 'Tunedeck')]
if len(sys.argv) > 3 and sys.argv[3]:
    programs.append(('before', sys.argv[3]))
for program, title in programs:
    table = [dict((s[0], s[1:]) for s in read(f'{program}-{i}.txt')) for i in range(1, runs + 1)]
    names = [s[0] for s in read(f'{program}-1.txt')]
    print(f'{title}: each step, median ms [its end after the exec, median ms] (processor time in the step, median ms)')
    for name in names:
        took = [t[name][0] for t in table if name in t and t[name][0] is not None]
        end = [t[name][1] for t in table if name in t]
        cpu = [t[name][2] for t in table if name in t and t[name][2] is not None]
        took_text = f'{statistics.median(took):8.1f}' if took else ' ' * 8
        cpu_text = f'({statistics.median(cpu):6.1f})' if cpu else ''
        print(f'  {name:34s} {took_text}   [{statistics.median(end):7.1f}]  {cpu_text}')
PY
old=()
for i in 1 2 3; do read -r a _ <<<"$(start_tunedeck "$work/Tunedeck-old.sql" "$work/traces/old-$i.txt")"; old+=("$a"); done
echo "first start with a library file without the indexes (they are made during it): ${old[*]} ms"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
