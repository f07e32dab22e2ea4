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
# being mapped, and leaves the process's start-up trace in $4 (its exec time on the first line).
#   start_program exe window-title trace-file
start_program() {
  local t0 t1 pid
  t0=$(date +%s%N)
  TD_STARTUP_TRACE="Z:${3//\//\\}" wine "$1" & pid=$!
  until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do sleep 0.005; done
  t1=$(date +%s%N)
  # The trace is written once the window is painted; the process ends after that.
  for _ in $(seq 400); do [ -s "$3" ] && break; sleep 0.01; done
  kill $pid; wait $pid 2>/dev/null || true
  printf 'exec\t%s\nmapped (seen by xdotool)\t%s\n' $((t0 / 1000)) $((t1 / 1000)) >>"$3"
  echo $(( (t1 - t0) / 1000000 ))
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
bare_ms=(); imports_ms=(); td_ms=(); before_ms=()
for i in $(seq "$runs"); do
  bare_ms+=("$(start_program "$bare" '^Bare window$' "$work/traces/bare-$i.txt")")
  imports_ms+=("$(start_program "$bare_imports" '^Bare window$' "$work/traces/imports-$i.txt")")
  td_ms+=("$(start_tunedeck "$work/Tunedeck.sql" "$work/traces/tunedeck-$i.txt")")
  [ -z "$before" ] || before_ms+=("$(start_tunedeck "$work/Tunedeck.sql" "$work/traces/before-$i.txt" "$before")")
done
bm=$(median "${bare_ms[@]}"); im=$(median "${imports_ms[@]}"); tm=$(median "${td_ms[@]}")
echo "to the shown window, $runs runs each, taken in turn (ms):"
echo "  bare window:                   median $bm ($(printf '%s\n' "${bare_ms[@]}" | sort -n | tr '\n' ' '))"
echo "  bare window, Tunedeck's DLLs:  median $im ($(printf '%s\n' "${imports_ms[@]}" | sort -n | tr '\n' ' '))"
echo "  Tunedeck, 12 titles queued:    median $tm ($(printf '%s\n' "${td_ms[@]}" | sort -n | tr '\n' ' '))"
echo "  ratio of the medians:          $(awk -v a="$tm" -v b="$bm" 'BEGIN {printf "%.2f", a / b}')x (goal: at most 1.5x)"
if [ -n "$before" ]; then
  om=$(median "${before_ms[@]}")
  echo "  $before:"
  echo "                                 median $om ($(printf '%s\n' "${before_ms[@]}" | sort -n | tr '\n' ' ')), ratio $(awk -v a="$om" -v b="$bm" 'BEGIN {printf "%.2f", a / b}')x"
fi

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
    extra = {k: v for k, v, _ in marks[-2:]}  # exec and mapped, added by the bench
    steps, prev, prev_cpu = [], extra['exec'], None
    for step, at, cpu in marks[:-2]:
        used = (cpu - prev_cpu) / 1000.0 if cpu is not None and prev_cpu is not None and cpu else None
        steps.append((step, (at - prev) / 1000.0, (at - extra['exec']) / 1000.0, used))
        prev = at
        if cpu: prev_cpu = cpu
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
for i in 1 2 3; do old+=("$(start_tunedeck "$work/Tunedeck-old.sql" "$work/traces/old-$i.txt")"); done
echo "first start with a library file without the indexes (they are made during it): ${old[*]} ms"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
