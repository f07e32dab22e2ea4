#!/usr/bin/env bash
# First scan and rescan of generated trees of 10,000 and 50,000 tagged MP3 files, by the
# program's Scanner (scan_bench.exe under Wine) and by mpd building its database on the same
# trees, side by side. Trees are made once under build/benchdata (about 30 s per 10,000).
#   bench/scan/run_scan_bench.sh [sizes...]        default: 10000 50000
# The Scanner reports to the settings screen, which draws its status line as in the program.
# Set PER_FOLDER=12 for trees of album-sized folders (12 files each instead of 50).
# Set ID3V2=1 for trees whose tagged files also carry ID3v2 tags (every tenth with a picture).
# Set BARE_WINDOW=1 to have it report to a window that draws nothing instead.
# Set NO_INDEXES=1 to run the Scanner with the indexes dropped, to compare the statements without them.
# Set SYNCS="OFF NORMAL FULL" to run the Scanner once per sync setting, side by side; the last
# one's first scan is the one compared with mpd (default: one run with the store's own setting).
# Set RATE_EVERY=20000 to print the first scan's files/s over each 20,000 files.
# Both first scans start from the same file cache: the tree is read whole just before each
# (this VM's page cache does not keep a tree from one run to the next, and reading it back
# from the disk costs more than the scan itself: 107 s for 250,000 files). Set CACHE=cold to
# drop the system's caches before each instead (root only), as a disk met for the first time.
# Set TREES=/dev/shm/tdtrees to make and keep the trees in a memory file system instead of
# build/benchdata: a file system without swap behind it, whose pages the system cannot
# page out during a run (on this VM proactive reclaim pages out the file cache of a tree
# read a minute before, so a long scan reads part of its tree from the disk again).
# Each first scan prints what the system read from its disks meanwhile (pgpgin of
# /proc/vmstat): 0 MB when the whole tree came from memory.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${TUNEDECK_BUILD:-$here/build}
data=$build/benchdata
trees=${TREES:-$data}
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(10000 50000)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d"
# The Scanner reports to a window: without a display it cannot be made and no count arrives.
: "${DISPLAY:?set DISPLAY (an Xvfb will do): the scan bench needs a window for the Scanner reports}"
# mpd, its client mpc and bc (the ratios) come from Debian, installed here when missing.
need=()
for p in mpd mpc bc; do command -v "$p" >/dev/null 2>&1 || need+=("$p"); done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
settle() {
  if [ "${CACHE:-warm}" = cold ]; then
    sync; echo 3 >/proc/sys/vm/drop_caches
  else
    find "$1" -type f -print0 | xargs -0 cat >/dev/null
  fi
}
mpc_() { mpc -q -h 127.0.0.1 -p 6611 "$@"; }
now() { date +%s.%N; }
pgpgin() { awk '/^pgpgin / {print $2}' /proc/vmstat; }
disk_read() { echo "read from the disks during the $1: $(( (${3:-$(pgpgin)} - $2) / 1024 )) MB"; }
# A process's processor time so far, user and system seconds; and what it used between two.
cpu_of() { awk -v t="$(getconf CLK_TCK)" '{printf "%.2f %.2f\n", $14 / t, $15 / t}' "/proc/$1/stat" 2>/dev/null || echo "0 0"; }
cpu_used() { echo "$1 $2" | awk '{printf "%.2f %.2f\n", $3 - $1, $4 - $2}'; }
cpu_text() { echo "$1" | awk -v n="$2" '{printf "%.2f s (user %.2f, system %.2f), %.0f us per file", $1 + $2, $1, $2, 1e6 * ($1 + $2) / n}'; }

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs); load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); mpd: $(mpd --version | head -1); file cache before each first scan: ${CACHE:-warm}"
mkdir -p "$data" "$trees"
# One server for all runs, whose processor time is counted with the Scanner's: every file's
# open and close goes through it. A persistent server keeps Wine's own service processes
# alive after the last program (one of them takes about 2 % of a core for good), so the
# server is stopped at the end when it was started here (starting one fails when one is up).
if wineserver -p 2>/dev/null; then trap 'wineserver -k 2>/dev/null || true' EXIT; fi
# Wine's own processes (the desktop, the device and plug-and-play services) start with the
# first program after the server and take a core for a second or two: started here, before
# anything is timed, so that the first size does not pay for them.
wine cmd /c exit >/dev/null 2>&1
server=$(pgrep -nx wineserver64 || pgrep -nx wineserver)
for n in "${sizes[@]}"; do
  per=${PER_FOLDER:-50}
  tree=$trees/lib$((n / 1000))k; [ "$per" = 50 ] || tree=$tree-$per; [ -z "${ID3V2:-}" ] || tree=$tree-id3v2
  [ -f "$tree.manifest.tsv" ] || python3 "$here/tools/fixtures/make_fixtures.py" "$tree" --files "$n" --per-folder "$per" \
    ${ID3V2:+--id3v2} --clean >/dev/null
  echo "== $n files, $per a folder: $tree"

  # Tunedeck: the Scanner thread into a fresh library, once per sync setting asked for.
  out=$(mktemp)
  winpath="Z:${tree//\//\\}"
  datapath="Z:${data//\//\\}\\tunedeck$n"
  for sync in ${SYNCS:-store}; do
    sync_args=(); [ "$sync" = store ] || sync_args=(--synchronous "$sync")
    settle "$tree"
    in0=$(pgpgin)
    # The server's time at the first scan's start and end, read in the pauses scan_bench
    # makes before each walk.
    : >"$out"
    (
      until grep -qs '^first scan starts' "$out"; do sleep 0.1; done; cpu_of "$server" >"$out.server"
      until grep -qs '^first scan  *[0-9]' "$out"; do sleep 0.1; done; cpu_of "$server" >>"$out.server"
    ) & watcher=$!
    /usr/bin/time -v -o "$out.time" wine "$build/bench/scan_bench.exe" "$winpath" "$datapath" \
      ${NO_INDEXES:+--no-indexes} ${BARE_WINDOW:+--bare-window} ${RATE_EVERY:+--rate-every "$RATE_EVERY"} "${sync_args[@]}" | tee "$out"
    wait $watcher
    disk_read "Scanner's first scan and rescan" "$in0"
    program_cpu=$(awk '/^first scan +[0-9]/ {getline; if ($0 ~ /processor time/) print $9, $11}' "$out" | tr -d ',)')
    server_cpu=$(cpu_used "$(head -1 "$out.server")" "$(tail -1 "$out.server")")
    echo "processor time of the first scan: the program $(cpu_text "$program_cpu" "$n"); the Wine server $(cpu_text "$server_cpu" "$n")"
    echo "peak resident (time -v, Wine process): $(awk -F: '/Maximum resident/ {print $2+0}' "$out.time") KB"
  done
  td_first=$(awk '/^first scan/ {for (i=1;i<=NF;i++) if ($i=="s:") print $(i-1)}' "$out")
  td_re=$(awk '/^rescan/ {for (i=1;i<=NF;i++) if ($i=="s:") print $(i-1)}' "$out")

  # mpd: an empty database first (mpd builds one by itself when there is none), then the
  # tree's database built by "mpc update", timed to its end; then an update of the same tree.
  m=$(mktemp -d)
  mkdir "$m/empty"
  conf() {
    cat >"$m/mpd.conf" <<CONF
music_directory "$1"
db_file "$m/db"
log_file "$m/log"
bind_to_address "127.0.0.1"
port "6611"
zeroconf_enabled "no"
audio_output {
  type "null"
  name "null"
}
CONF
  }
  start_mpd() {
    mpd --no-daemon "$m/mpd.conf" & mpd_pid=$!
    for _ in $(seq 400); do mpc_ status >/dev/null 2>&1 && break; sleep 0.05; done
  }
  conf "$m/empty"; start_mpd; mpc_ update --wait; kill $mpd_pid; wait $mpd_pid || true
  conf "$tree"; start_mpd
  settle "$tree"
  in0=$(pgpgin)
  mpd_cpu0=$(cpu_of "$mpd_pid")
  t0=$(now); mpc_ update --wait; t1=$(now)
  in1=$(pgpgin)  # before the update, whose time must not hold the report's
  mpd_cpu=$(cpu_used "$mpd_cpu0" "$(cpu_of "$mpd_pid")")
  mpc_ update --wait; t2=$(now)
  disk_read "mpd build" "$in0" "$in1"
  songs=$(mpc -h 127.0.0.1 -p 6611 stats | awk '/Songs/ {print $2}')
  mpd_rss=$(awk '/VmHWM/ {print $2}' /proc/$mpd_pid/status)
  kill $mpd_pid; wait $mpd_pid || true
  mpd_first=$(echo "$t1 - $t0" | bc -l); mpd_re=$(echo "$t2 - $t1" | bc -l)
  printf 'mpd        %6s songs: database build %7.2f s: %7.0f files/s; update of the unchanged tree %.2f s; peak resident %s KB\n' \
    "$songs" "$mpd_first" "$(echo "$n / $mpd_first" | bc -l)" "$mpd_re" "$mpd_rss"
  echo "processor time of the mpd build: $(cpu_text "$mpd_cpu" "$n")"
  printf 'ratio first scan: Tunedeck %.2f s, mpd %.2f s: Tunedeck is %.2fx as fast\n' "$td_first" "$mpd_first" \
    "$(echo "$mpd_first / $td_first" | bc -l)"
  printf 'rescan: Tunedeck %.2f s (files listed as last seen skipped), mpd update %.2f s (files of unchanged time skipped)\n' "$td_re" "$mpd_re"
  rm -rf "$m" "$out" "$out.time" "$out.server"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
