#!/usr/bin/env bash
# The import rows of the benchmark table: 1,000,000 links from every bookmark source
# (bench/generate_bookmarks makes them once, cached in build-bench/data/), each `hvl import`
# timed in turns with its baselines, so that all of them meet the same load:
# - the Netscape HTML export against `hvl check` of a collection of the same links;
# - every other source against three times `hvl check` of the same collection plus the time to
#   read the source's bytes once (`cat`; for the Favorites folder, `find -exec cat` of its files):
#   the ratio shown is (import - cat) / check.
# The Favorites folder (a million .url files) is made in /dev/shm for this run and removed after
# it: on a disk that discards freed blocks, removing a million files takes hours.
# Sourced by scripts/bench.sh, which calls import_rows (needs $bin, $build, $log, $runs, $jobs,
# $entries and scripts/bench-rows.sh). Run alone, it builds what it needs in build-bench/ and
# prints these rows only:
#   scripts/bench-import.sh [BUILD_DIR]
# (IMPORT_SOURCES="html json" runs only those rows; RUNS sets the turns, 7 unless given.)

import_rows() {
  local bookmarks=$build/data/bookmarks-$entries figure source path medians ours check bytes n
  local floor floor_ms library with_cat commands times
  n=$(sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$entries") # 1000000 as 1,000,000
  cmake --build "$build" -j"$jobs" --target hvl generate_bookmarks parser_floors >/dev/null
  [ -s "$bookmarks.places.sqlite" ] || "$bin/generate_bookmarks" "$entries" "$bookmarks"
  favorites=$(mktemp -d /dev/shm/havenlist-bench-XXXXXX)
  trap 'rm -rf "$favorites"' EXIT

  check_links() { "$bin/hvl" check "$bookmarks.hvl"; }
  import_source() { "$bin/hvl" import "$path" -o "$build/data/imported.hvl" 2>/dev/null; }
  read_source() { if [ -d "$path" ]; then find "$path" -type f -exec cat {} + >/dev/null; else cat "$path" >/dev/null; fi; }
  read_floor() { "$bin/parser_floors" "$floor" "$path"; }
  # What every import ends with: the collection written and flushed to the disk, as dd does it
  # (the import's own save does the same through a temporary and a rename).
  write_floor() {
    dd if="$bookmarks.hvl" of="$build/data/floor-write.hvl" bs=1M conv=fsync status=none
    rm -f "$build/data/floor-write.hvl"
  }
  figure="  floor under every row: the ${n}-link collection written and flushed (dd conv=fsync)"
  echo "$figure: load average $(cut -d' ' -f1-3 /proc/loadavg)" >>"$log"
  if medians=$(time_in_turns write_floor check_links); then
    read -r floor_ms check <<<"$medians"
    floor_row "$figure" "$floor_ms" "$check"
  else
    failed_row "$figure" "(floor)" "a timed command failed (above)"
  fi

  for source in ${IMPORT_SOURCES:-html json places.sqlite xbel firefox.json firefox.jsonlz4 \
    safari.plist safari.xml raindrop.csv pinboard.json nodoctype.html favorites}; do
    case $source in
      html) figure="hvl import, $n-link HTML in folders of 1,000" ;;
      json) figure="hvl import, $n-link Chromium JSON" ;;
      places.sqlite) figure="hvl import, $n-link Firefox places.sqlite" ;;
      xbel) figure="hvl import, $n-link XBEL" ;;
      firefox.json) figure="hvl import, $n-link Firefox backup (JSON)" ;;
      firefox.jsonlz4) figure="hvl import, $n-link Firefox backup (jsonlz4)" ;;
      safari.plist) figure="hvl import, $n-link Safari Bookmarks.plist (binary)" ;;
      safari.xml) figure="hvl import, $n-link Safari Bookmarks.plist (XML)" ;;
      raindrop.csv) figure="hvl import, $n-link CSV export (Raindrop)" ;;
      pinboard.json) figure="hvl import, $n-link JSON export (Pinboard)" ;;
      nodoctype.html) figure="hvl import, $n-link HTML without doctype" ;;
      favorites) figure="hvl import, Favorites folder of $n .url files" ;;
    esac
    # The library the source's reader parses with, timed alone over it (bench/parser_floors:
    # the source read to its end, nothing done with it) in the same turns: the floor under the
    # import. Its ratio reads like the row's; above the row's target, no reader built on that
    # library can meet it on this machine.
    case $source in
      json | firefox.json | pinboard.json) floor=json library=RapidJSON ;;
      firefox.jsonlz4) floor=jsonlz4 library="liblz4 and RapidJSON" ;;
      xbel | safari.xml) floor=xml library=libxml2 ;;
      raindrop.csv) floor=csv library=libcsv ;;
      places.sqlite) floor=places library=SQLite ;;
      *) floor='' library='' ;;
    esac
    path=$bookmarks.$source
    if [ "$source" = favorites ]; then
      # Made just before its own row: the kernel's work on a million new files would weigh on
      # the turns of whichever row came next.
      path=$favorites/Favorites
      "$bin/generate_bookmarks" "$entries" "$bookmarks" 1 "$path"
    fi
    echo "$figure ..." >&2
    echo "$figure: load average $(cut -d' ' -f1-3 /proc/loadavg)" >>"$log"
    commands=(import_source check_links)
    with_cat=yes
    if [ "$source" = html ]; then with_cat=; else commands+=(read_source); fi
    [ -z "$floor" ] || commands+=(read_floor)
    if [ -n "$with_cat" ]; then figure="$figure vs hvl check + cat"; else figure="$figure vs hvl check"; fi
    if medians=$(time_in_turns "${commands[@]}"); then
      read -r -a times <<<"$medians"
      ours=${times[0]} check=${times[1]} bytes=0 floor_ms=
      [ -z "$with_cat" ] || bytes=${times[2]}
      [ -z "$floor" ] || floor_ms=${times[-1]}
      echo "$figure: hvl check $check ms, cat $bytes ms${floor_ms:+, $library alone $floor_ms ms}" >>"$log"
      if [ -n "$with_cat" ]; then
        allowance_row "$figure" "$ours" "$check" "$bytes" 3 cat
      else
        ratio_row "$figure" "$ours" "$check" 3
      fi
      [ -z "$floor" ] || floor_row "  floor: $library alone over the same source" "$floor_ms" \
        "$check" "${with_cat:+$bytes}"
    else
      failed_row "$figure" "<= 3x" "a timed command failed (above)"
    fi
  done
  rm -rf "$favorites" "$build/data/imported.hvl"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  root=$(cd "$(dirname "$0")/.." && pwd)
  build=${1:-$root/build-bench}
  jobs=${JOBS:-$(nproc)}
  entries=${ENTRIES:-1000000} # fewer for a quick try of the script
  runs=${RUNS:-7}
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHAVENLIST_TESTS=OFF >/dev/null
  bin=$build/bin
  mkdir -p "$build/data"
  log=$build/bench-import.log
  : >"$log"
  # shellcheck source=scripts/bench-rows.sh
  . "$root/scripts/bench-rows.sh"
  import_rows
  print_table
  echo
  echo "Full benchmark output: $log"
  [ "$bench_failed" -eq 0 ] || exit 1
fi
