#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/), makes the generated collections once
# (cached in build-bench/data/), runs every benchmark and timed command, and prints one table:
# figure, ours, baseline, ratio, target, met. Every baseline is measured in this same run.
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
table=()
add_row() { table+=("$(printf '%s\t' "$@")"); }

# Google Benchmark programs: their TABLE lines are rows already.
run_bench() {
  local out
  out=$("$@" 2>&1 | tee -a "$log")
  while IFS= read -r row; do table+=("${row#TABLE	}"); done < <(grep '^TABLE' <<<"$out")
}
echo "search, sort ..." >&2
run_bench "$bin/search_bench"
run_bench "$bin/sort_bench"
echo "window (open, save, responsiveness) ..." >&2
HAVENLIST_BENCH_COLLECTION=$collection QT_QPA_PLATFORM=offscreen run_bench "$bin/window_bench"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Wall time of a command in ms, median of $runs runs.
time_command() {
  local t0 t1
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    "$@" >/dev/null
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000))
  done | median | awk '{ printf "%.1f", $1 / 1000 }'
}
ratio_row() { # figure ours_ms baseline_ms max_ratio
  local r met
  r=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.3g", a / b }')
  met=$(awk -v r="$r" -v m="$4" 'BEGIN { print (r <= m) ? "yes" : "NO" }')
  add_row "$1" "$2 ms" "$3 ms" "${r}x" "<= ${4}x" "$met"
}

echo "hvl check ..." >&2
ours=$(time_command "$bin/hvl" check "$collection")
floor=$(time_command "$bin/read_lines_floor" "$collection")
ratio_row "hvl check, 1,000,000 vs reading lines" "$ours" "$floor" 1.5

# Bookmark import: a browser's 1,000,000-link HTML export (folders of 1,000) and a 1,000,000-link
# Chromium JSON file, each against `hvl check` on a collection of the same links.
echo "hvl import ..." >&2
cmake --build "$build" -j"$jobs" --target generate_bookmarks >/dev/null
bookmarks=$build/data/bookmarks-$entries
[ -s "$bookmarks.json" ] || "$bin/generate_bookmarks" "$entries" "$bookmarks"
import_quietly() { "$bin/hvl" import "$1" -o "$build/data/imported.hvl" 2>/dev/null; }
floor=$(time_command "$bin/hvl" check "$bookmarks.hvl")
ours=$(time_command import_quietly "$bookmarks.html")
ratio_row "hvl import, 1,000,000-link HTML in folders of 1,000 vs hvl check" "$ours" "$floor" 3
ours=$(time_command import_quietly "$bookmarks.json")
ratio_row "hvl import, 1,000,000-link Chromium JSON vs hvl check" "$ours" "$floor" 3
rm -f "$build/data/imported.hvl"

echo "memory ..." >&2
empty_kb=$(QT_QPA_PLATFORM=offscreen "$bin/memory_probe")
full_kb=$(QT_QPA_PLATFORM=offscreen "$bin/memory_probe" "$collection")
file_bytes=$(stat -c %s "$collection")
allowed_kb=$((empty_kb + (file_bytes + 100 * entries) / 1024))
add_row "Peak memory, 1,000,000 open (baseline: empty + file + 100 B/entry)" \
  "$((full_kb / 1024)) MiB" "$((allowed_kb / 1024)) MiB" \
  "$(awk -v a="$full_kb" -v b="$allowed_kb" 'BEGIN { printf "%.3gx", a / b }')" "<= 1x" \
  "$( [ "$full_kb" -le "$allowed_kb" ] && echo yes || echo NO)"
echo "peak memory: empty $empty_kb KiB, open $full_kb KiB, file $file_bytes bytes" >>"$log"

echo "start-up under Xvfb ..." >&2
# Xvfb picks a free display number itself and writes it to the file.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
until [ -s "$display_file" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$display_file")
# Milliseconds from launch until the program's window is mapped, median of $runs runs.
time_to_window() {
  for _ in $(seq "$runs"); do
    QT_QPA_PLATFORM=xcb "$bin/time_to_window" "$@"
  done | median
}
time_to_window "$bin/minimal_window" >/dev/null # warms the caches for both
floor=$(time_to_window "$bin/minimal_window")
ours=$(time_to_window "$bin/havenlist")
ratio_row "Start-up until the window is mapped vs an empty QMainWindow" "$ours" "$floor" 1.5

echo >&2
{
  printf 'Figure\tOurs\tBaseline\tRatio\tTarget\tMet\n'
  printf '%s\n' "${table[@]}"
} | column -t -s $'\t'
echo
echo "Full benchmark output: $log"
