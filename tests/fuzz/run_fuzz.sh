#!/usr/bin/env bash
# Builds the fuzz targets natively (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into <build>/fuzz and runs each for the given number of seconds, one after the other.
# Prints executions, time and crashes per target; exits non-zero when any target crashed.
#   tests/fuzz/run_fuzz.sh SECONDS [TARGET...]     (targets: hash id3v1 id3v2 ape asf riff tagtext tunerwire rds config)
# The working corpus grows in <build>/fuzz/corpus/<target>; a crash leaves its input in
# <build>/fuzz/artifacts/<target>/ (replay: <build>/fuzz/fuzz_<target> <file>).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TD_BUILD:-$root/build}
out=$build/fuzz
seconds=${1:?usage: run_fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(hash id3v1 id3v2 ape asf riff tagtext tunerwire rds config)

cxx=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$cxx" ]; then
  echo "run_fuzz: clang++ not found; ./scripts/setup.sh installs it" >&2
  exit 2
fi
# A fuzz build configured from another source folder (the targets have moved before) is made again.
if [ -f "$out/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$here/native" "$out/CMakeCache.txt"; then
  rm -rf "$out/CMakeCache.txt" "$out/CMakeFiles" "$out/build.ninja"
fi
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$here/native" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE= >/dev/null
fi
cmake --build "$out" -j2 >/dev/null || { cmake --build "$out" -j1; exit 2; }

# Per-target options: the hash needs inputs long enough for its sample to start later in the file.
options() {
  case "$1" in
    hash) echo "-max_len=20000" ;;
    rds) echo "-max_len=4096" ;;
    id3v2|ape|asf|riff) echo "-max_len=4096" ;;
    *) echo "-max_len=1024" ;;
  esac
}

failed=0
results=()
for t in "${targets[@]}"; do
  exe=$out/fuzz_$t
  [ -x "$exe" ] || { echo "run_fuzz: no target $t" >&2; exit 2; }
  corpus=$out/corpus/$t artifacts=$out/artifacts/$t log=$out/logs/$t.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  before=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  start=$(date +%s.%N)
  rc=0
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" $(options "$t") "$corpus" >"$log" 2>&1 || rc=$?
  end=$(date +%s.%N)
  after=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  crashes=$((after - before))
  # A run that ended badly without leaving an input still counts.
  [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ] && crashes=1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  elapsed=$(echo "$start $end" | awk '{printf "%.1f", $2 - $1}')
  results+=("$(printf '%-10s %12s %9s %8s' "$t" "${runs:-?}" "$elapsed" "$crashes")")
  if [ "$crashes" -ne 0 ]; then
    failed=1
    echo "== $t crashed (exit $rc); log $log" >&2
    grep -m1 -E 'ERROR: |runtime error|property failed|deadly signal' "$log" >&2 || tail -20 "$log" >&2
    find "$artifacts" -type f -newermt "@${start%.*}" -printf '   input: %p\n' >&2
  fi
done

printf '%-10s %12s %9s %8s\n' target executions seconds crashes
printf '%s\n' "${results[@]}"
exit $failed
