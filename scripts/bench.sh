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

# Bookmark import: a browser's 1,000,000-link HTML export (folders of 1,000) and a 1,000,000-link
# Chromium JSON file, each against `hvl check` on a collection of the same links.
echo "hvl import ..." >&2
cmake --build "$build" -j"$jobs" --target generate_bookmarks >/dev/null
bookmarks=$build/data/bookmarks-$entries
[ -s "$bookmarks.json" ] || "$bin/generate_bookmarks" "$entries" "$bookmarks"
import_quietly() { "$bin/hvl" import "$1" -o "$build/data/imported.hvl" 2>/dev/null; }
for source in html json; do
  case $source in
    html) figure="hvl import, 1,000,000-link HTML in folders of 1,000 vs hvl check" ;;
    json) figure="hvl import, 1,000,000-link Chromium JSON vs hvl check" ;;
  esac
  if floor=$(time_command "$bin/hvl" check "$bookmarks.hvl") &&
    ours=$(time_command import_quietly "$bookmarks.$source"); then
    ratio_row "$figure" "$ours" "$floor" 3
  else
    failed_row "$figure" "<= 3x" "a timed command failed (above)"
  fi
done
rm -f "$build/data/imported.hvl"

# The other bookmark sources: 1,000,000 links from each, against `hvl check` of a collection of
# the same links plus the time to read the source's bytes (cat), both measured here. The
# Favorites folder (a million .url files) is made in /dev/shm for this run and removed after it:
# on a disk that discards freed blocks, removing a million files takes hours.
echo "hvl import, other sources ..." >&2
[ -s "$bookmarks.raindrop.csv" ] || "$bin/generate_bookmarks" "$entries" "$bookmarks"
favorites=$(mktemp -d /dev/shm/havenlist-bench-XXXXXX)
trap 'rm -rf "$favorites"' EXIT
"$bin/generate_bookmarks" "$entries" "$bookmarks" 1 "$favorites/Favorites"
read_bytes() { if [ -d "$1" ]; then find "$1" -type f -exec cat {} + >/dev/null; else cat "$1" >/dev/null; fi; }
if check_ms=$(time_command "$bin/hvl" check "$bookmarks.hvl"); then
  for source in firefox.json firefox.jsonlz4 safari.plist safari.xml raindrop.csv pinboard.json nodoctype.html \
    favorites; do
    case $source in
      firefox.json) figure="hvl import, 1,000,000-link Firefox backup (JSON)" ;;
      firefox.jsonlz4) figure="hvl import, 1,000,000-link Firefox backup (jsonlz4)" ;;
      safari.plist) figure="hvl import, 1,000,000-link Safari Bookmarks.plist (binary)" ;;
      safari.xml) figure="hvl import, 1,000,000-link Safari Bookmarks.plist (XML)" ;;
      raindrop.csv) figure="hvl import, 1,000,000-link CSV export (Raindrop)" ;;
      pinboard.json) figure="hvl import, 1,000,000-link JSON export (Pinboard)" ;;
      nodoctype.html) figure="hvl import, 1,000,000-link HTML without doctype" ;;
      favorites) figure="hvl import, Favorites folder of 1,000,000 .url files" ;;
    esac
    figure="$figure vs hvl check + cat"
    path=$bookmarks.$source
    [ "$source" = favorites ] && path=$favorites/Favorites
    if ours=$(time_command import_quietly "$path") && cat_ms=$(time_command read_bytes "$path"); then
      echo "$figure: hvl check $check_ms ms, cat $cat_ms ms" >>"$log"
      ratio_row "$figure" "$ours" "$(awk -v a="$check_ms" -v b="$cat_ms" 'BEGIN { printf "%.1f", a + b }')" 3
    else
      failed_row "$figure" "<= 3x" "a timed command failed (above)"
    fi
  done
else
  failed_row "hvl import, other sources vs hvl check + cat" "<= 3x" "hvl check failed (above)"
fi
rm -rf "$favorites" "$build/data/imported.hvl"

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
