# The rows of the benchmark table, sourced by scripts/bench.sh (and by its test). A row is one
# tab-separated line: figure, ours, baseline, ratio, target, met. Rows come from:
#   run_bench PROGRAM [ARGS...]   a Google Benchmark program; each of its output lines
#                                 "TABLE<tab>figure<tab>ours<tab>baseline<tab>ratio<tab>target<tab>met"
#                                 is a row (bench/RatioReporter.h prints them); a program that
#                                 exits non-zero counts as a failed measurement
#   ratio_row FIGURE OURS_MS BASELINE_MS MAX_RATIO
#                                 two times in milliseconds held to a largest ratio
#   allowance_row FIGURE OURS_MS BASELINE_MS ALLOWANCE_MS MAX_RATIO WHAT
#                                 held to MAX_RATIO times the baseline plus an allowance (WHAT
#                                 names it): the ratio shown is (ours - allowance) / baseline
#   floor_row FIGURE FLOOR_MS BASELINE_MS [ALLOWANCE_MS]
#                                 what no measurement can go below, shown against a row's
#                                 baseline (and allowance) as that row shows its own time
#   failed_row FIGURE TARGET REASON
#                                 a measurement that did not run to a correct end: the row reads
#                                 "failed" and NO, the reason goes to the log
#   add_row FIGURE OURS BASELINE RATIO TARGET MET
#                                 any other row, as it stands
# and time_command COMMAND... prints the median wall time in ms of $runs runs, or fails (status
# 1, the command's output and exit status in the log) when any run fails; use it as
#   if ours=$(time_command ...) && floor=$(time_command ...); then ratio_row ...;
#   else failed_row ...; fi
# time_in_turns COMMAND... times several commands (each one word: a program or a function) in
# turns, so that all of them meet the same load: one turn for warming the caches, then $runs
# turns of each command in order; it prints each command's median wall time in ms on one line,
# or fails as time_command does. Every run's time goes to the log.
# print_table prints the rows; bench_failed is 1 once any measurement failed.
# Needs: $log (the log file) and $runs.

table=()
bench_failed=0

add_row() { table+=("$(printf '%s\t' "$@")"); }

failed_row() { # figure target reason
  add_row "$1" failed - - "$2" NO
  echo "FAILED: $1: $3" >>"$log"
  bench_failed=1
}

ratio_row() { # figure ours_ms baseline_ms max_ratio
  local r met
  r=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.3g", a / b }')
  met=$(awk -v r="$r" -v m="$4" 'BEGIN { print (r <= m) ? "yes" : "NO" }')
  add_row "$1" "$2 ms" "$3 ms" "${r}x" "<= ${4}x" "$met"
}

allowance_row() { # figure ours_ms baseline_ms allowance_ms max_ratio what
  local r met
  r=$(awk -v a="$2" -v b="$3" -v c="$4" 'BEGIN { printf "%.3g", (a - c) / b }')
  met=$(awk -v r="$r" -v m="$5" 'BEGIN { print (r <= m) ? "yes" : "NO" }')
  add_row "$1" "$2 ms" "$3 ms + $4 ms" "${r}x" "<= ${5}x + $6" "$met"
}

floor_row() { # figure floor_ms baseline_ms [allowance_ms]
  local r
  r=$(awk -v a="$2" -v b="$3" -v c="${4:-0}" 'BEGIN { printf "%.3g", (a - c) / b }')
  add_row "$1" "$2 ms" "$3 ms${4:+ + $4 ms}" "${r}x" "(floor)" -
}

run_bench() {
  local out status=0 rows=0 row
  out=$("$@" 2>&1) || status=$?
  printf '%s\n' "$out" >>"$log"
  while IFS= read -r row; do
    table+=("${row#TABLE	}")
    rows=$((rows + 1))
  done < <(grep '^TABLE' <<<"$out" || true)
  if [ "$status" -ne 0 ]; then
    bench_failed=1
    echo "FAILED: $* exited with status $status" >>"$log"
    # A program that stopped before its table still leaves a row saying so.
    [ "$rows" -gt 0 ] || add_row "$(basename "$1"): did not finish (status $status)" failed - - - NO
  fi
}

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

time_command() {
  local t0 t1 status times=()
  for _ in $(seq "$runs"); do
    t0=$(now_ns)
    status=0
    "$@" >>"$log" 2>&1 || status=$?
    t1=$(now_ns)
    if [ "$status" -ne 0 ]; then
      echo "FAILED: $* exited with status $status" >>"$log"
      return 1
    fi
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | median | awk '{ printf "%.1f", $1 / 1000 }'
}

time_in_turns() {
  local t0 t1 status i cmd medians=()
  local -a times
  for cmd; do
    "$cmd" >>"$log" 2>&1 || { echo "FAILED: $cmd (warm-up turn) exited with status $?" >>"$log"; return 1; }
  done
  for _ in $(seq "$runs"); do
    i=0
    for cmd; do
      t0=$(now_ns)
      status=0
      "$cmd" >>"$log" 2>&1 || status=$?
      t1=$(now_ns)
      if [ "$status" -ne 0 ]; then
        echo "FAILED: $cmd exited with status $status" >>"$log"
        return 1
      fi
      times[i]+=" $(((t1 - t0) / 1000))"
      i=$((i + 1))
    done
  done
  i=0
  for cmd; do
    echo "$cmd, us:${times[i]}" >>"$log"
    # shellcheck disable=SC2086 # the times are words
    medians+=("$(printf '%s\n' ${times[i]} | median | awk '{ printf "%.1f", $1 / 1000 }')")
    i=$((i + 1))
  done
  echo "${medians[*]}"
}

print_table() {
  {
    printf 'Figure\tOurs\tBaseline\tRatio\tTarget\tMet\n'
    printf '%s\n' "${table[@]}"
  } | column -t -s $'\t'
}
