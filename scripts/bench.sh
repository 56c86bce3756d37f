#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/), makes the generated collections once
# (cached in build-bench/data/), runs every benchmark and timed command, and prints one table:
# figure, ours, baseline, ratio, target, met. Every baseline is measured in this same run. A
# measurement that does not run to a correct end reads "failed" and NO, with its reason in the
# log, and the script then exits 1. How to add a row: scripts/bench-rows.sh.
# Usage: scripts/bench.sh [BUILD_DIR]   (make bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
jobs=${JOBS:-$(nproc)}
entries=1000000
runs=7

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHAVENLIST_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target havenlist hvl generate_collection sort_bench \
  search_bench window_bench memory_probe minimal_window read_lines_floor time_to_window >/dev/null
bin=$build/bin

mkdir -p "$build/data"
collection=$build/data/collection-$entries.hvl
[ -s "$collection" ] || "$bin/generate_collection" "$entries" "$collection" 1

log=$build/bench.log
: >"$log"
# shellcheck source=scripts/bench-rows.sh
. "$root/scripts/bench-rows.sh"

echo "search, sort ..." >&2
run_bench "$bin/search_bench"
run_bench "$bin/sort_bench"
echo "window (open, save, responsiveness) ..." >&2
HAVENLIST_BENCH_COLLECTION=$collection QT_QPA_PLATFORM=offscreen run_bench "$bin/window_bench"

echo "hvl check ..." >&2
figure="hvl check, 1,000,000 vs reading lines"
if ours=$(time_command "$bin/hvl" check "$collection") &&
  floor=$(time_command "$bin/read_lines_floor" "$collection"); then
  ratio_row "$figure" "$ours" "$floor" 1.5
else
  failed_row "$figure" "<= 1.5x" "a timed command failed (above)"
fi

# shellcheck source=scripts/bench-import.sh
. "$root/scripts/bench-import.sh"
import_rows

echo "memory ..." >&2
figure="Peak memory, 1,000,000 open (baseline: empty + file + 100 B/entry)"
memory_probe() { QT_QPA_PLATFORM=offscreen "$bin/memory_probe" "$@" 2>>"$log"; }
if empty_kb=$(memory_probe) && full_kb=$(memory_probe "$collection") &&
  [ "$empty_kb" -gt 0 ] && [ "$full_kb" -gt "$empty_kb" ]; then
  file_bytes=$(stat -c %s "$collection")
  allowed_kb=$((empty_kb + (file_bytes + 100 * entries) / 1024))
  add_row "$figure" "$((full_kb / 1024)) MiB" "$((allowed_kb / 1024)) MiB" \
    "$(awk -v a="$full_kb" -v b="$allowed_kb" 'BEGIN { printf "%.3gx", a / b }')" "<= 1x" \
    "$( [ "$full_kb" -le "$allowed_kb" ] && echo yes || echo NO)"
  echo "peak memory: empty $empty_kb KiB, open $full_kb KiB, file $file_bytes bytes" >>"$log"
else
  failed_row "$figure" "<= 1x" "memory_probe failed or reported nothing"
fi

# The link check, on loopback hosts only (bench/links_bench.sh prints its own rows).
echo "hvl links ..." >&2
run_bench "$root/bench/links_bench.sh" "$bin/hvl" "$build/data"

echo "start-up under Xvfb ..." >&2
# shellcheck source=scripts/bench-startup.sh
. "$root/scripts/bench-startup.sh"
startup_rows

echo >&2
print_table
echo
echo "Full benchmark output: $log"
if [ "$bench_failed" -ne 0 ]; then
  echo "Some measurements failed (rows marked failed); their reasons are in the log." >&2
  exit 1
fi
