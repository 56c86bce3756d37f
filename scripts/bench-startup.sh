#!/usr/bin/env bash
# The start-up rows of the benchmark table: the program and an empty main window with one menu
# (bench/minimal_window), each timed by bench/time_to_window on a virtual display of its own
# (Xvfb) until its first paint is on the screen. Sourced by scripts/bench.sh, which calls
# startup_rows (needs $bin, $log, $runs and scripts/bench-rows.sh). Run alone, it builds what it
# needs in build-bench/ and prints these rows only:
#   scripts/bench-startup.sh [BUILD_DIR]

startup_rows() {
  # Xvfb picks a free display number itself and writes it to the file. Its root is black (-br), so
  # that a window not painted yet shows one colour.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
  until [ -s "$display_file" ]; do sleep 0.05; done
  export DISPLAY=:$(cat "$display_file")
  # From launch until the program's first paint is on the screen: wall time, and the processor
  # time the program used by then, which the other work on a busy machine inflates far less. The
  # one-menu window and ours take turns, $startups runs each, so that both meet the same load; each
  # row holds the medians, and fails when any run does not paint.
  startups=$((runs * 3))
  startup_wall=() startup_cpu=() floor_wall=() floor_cpu=()
  time_to_window() { QT_QPA_PLATFORM=xcb "$bin/time_to_window" "$@" 2>>"$log"; }
  measure_startups() {
    local wall cpu
    time_to_window "$bin/minimal_window" >/dev/null || return 1 # warms the caches for both
    time_to_window "$bin/havenlist" >/dev/null || return 1
    for _ in $(seq "$startups"); do
      read -r wall cpu < <(time_to_window "$bin/minimal_window") && [ -n "$cpu" ] || return 1
      floor_wall+=("$wall") floor_cpu+=("$cpu")
      read -r wall cpu < <(time_to_window "$bin/havenlist") && [ -n "$cpu" ] || return 1
      startup_wall+=("$wall") startup_cpu+=("$cpu")
    done
    {
      echo "start-up, one-menu window, wall ms: ${floor_wall[*]}"
      echo "start-up, havenlist, wall ms: ${startup_wall[*]}"
      echo "start-up, one-menu window, processor ms: ${floor_cpu[*]}"
      echo "start-up, havenlist, processor ms: ${startup_cpu[*]}"
      echo "start-up, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    } >>"$log"
  }
  figure="Start-up until first painted vs an empty main window with one menu"
  cpu_figure="Start-up, processor time until first painted, vs the same"
  if measure_startups; then
    ratio_row "$figure" "$(printf '%s\n' "${startup_wall[@]}" | median)" \
      "$(printf '%s\n' "${floor_wall[@]}" | median)" 1.2
    ratio_row "$cpu_figure" "$(printf '%s\n' "${startup_cpu[@]}" | median)" \
      "$(printf '%s\n' "${floor_cpu[@]}" | median)" 1.2
  else
    failed_row "$figure" "<= 1.2x" "a window was not painted (above)"
    failed_row "$cpu_figure" "<= 1.2x" "a window was not painted (above)"
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  root=$(cd "$(dirname "$0")/.." && pwd)
  build=${1:-$root/build-bench}
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHAVENLIST_TESTS=OFF >/dev/null
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target havenlist minimal_window time_to_window >/dev/null
  bin=$build/bin
  log=$build/bench-startup.log
  : >"$log"
  runs=7
  # shellcheck source=scripts/bench-rows.sh
  . "$root/scripts/bench-rows.sh"
  startup_rows
  print_table
  echo "Full output: $log"
  [ "$bench_failed" -eq 0 ]
fi
