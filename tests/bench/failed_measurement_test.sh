#!/usr/bin/env bash
# A measurement that fails must read as not met: a benchmark pointed at a missing collection
# prints its rows as failed and NO and exits non-zero, and so do the table's own timed commands.
# Usage: failed_measurement_test.sh WINDOW_BENCH ROWS_SCRIPT
set -uo pipefail

window_bench=$1
rows_script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Open and the sort on a collection that is not there.
out=$(HAVENLIST_BENCH_COLLECTION=$work/missing.hvl QT_QPA_PLATFORM=offscreen "$window_bench" \
  --benchmark_filter='ReadLinesFloor|OpenInWindow|SortOrder100k|SortInWindow' 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "window_bench exited 0 after failed measurements"$'\n'"$out"
for figure in "Open 1,000,000 in the window" "Sort 1,000,000 in the window"; do
  grep -q "^TABLE	$figure[^	]*	failed	.*	NO\$" <<<"$out" ||
    fail "no failed row for '$figure'"$'\n'"$out"
done
grep -q "^TABLE.*	yes\$" <<<"$out" && fail "a row reads met"$'\n'"$out"

# The table's own rows: a timed command that fails, and a benchmark program that stops.
log=$work/bench.log
runs=3
# shellcheck source=scripts/bench-rows.sh
. "$rows_script"
if ours=$(time_command ls "$work/missing.hvl"); then
  ratio_row "Listing a missing file" "$ours" 1 2
else
  failed_row "Listing a missing file" "<= 2x" "ls failed"
fi
# Commands in turns: one that fails on its third run (after the warm-up turn passed) fails the
# whole measurement; commands that pass give one median each, in their order.
passes() { true; }
tries=0
fails_later() { tries=$((tries + 1)); [ "$tries" -lt 3 ]; }
if medians=$(time_in_turns passes fails_later); then
  fail "time_in_turns passed although a run failed: $medians"
else
  failed_row "Turns with a failing run" "<= 3x" "a run failed"
fi
grep -q "FAILED: fails_later exited with status 1" "$log" || fail "the failing turn is not in the log"
medians=$(time_in_turns passes passes true) || fail "time_in_turns failed on commands that pass"
[[ "$medians" =~ ^[0-9.]+\ [0-9.]+\ [0-9.]+$ ]] || fail "not three medians: '$medians'"
grep -q "^Turns with a failing run  *failed .* NO *$" <<<"$(print_table)" ||
  fail "the failed turns have no NO row"$'\n'"$(print_table)"
run_bench sh -c 'echo "TABLE	Half a row	1 s	1 s	1x	<= 2x	yes"; exit 3'
run_bench false
[ "$bench_failed" -eq 1 ] || fail "failed measurements not counted"
table_text=$(print_table)
grep -q "^Listing a missing file  *failed .* NO *$" <<<"$table_text" ||
  fail "the failed timed command has no NO row"$'\n'"$table_text"
grep -q "^false: did not finish (status 1) .* NO *$" <<<"$table_text" ||
  fail "the stopped program has no NO row"$'\n'"$table_text"
grep -q "exited with status 3" "$log" || fail "the reason is not in the log"
# A row held to 3x a baseline plus an allowance: the allowance counts once, not three times.
allowance_row "Within" 350 100 50 3 cat
allowance_row "Past" 351 100 50 3 cat
table_text=$(print_table)
grep -q "^Within  *350 ms  *100 ms + 50 ms  *3x  *<= 3x + cat  *yes *$" <<<"$table_text" ||
  fail "the row at its limit is not met"$'\n'"$table_text"
grep -q "^Past  *351 ms .* NO *$" <<<"$table_text" ||
  fail "the row past its limit reads met"$'\n'"$table_text"
echo "failed measurements read NO"
