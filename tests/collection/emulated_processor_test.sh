#!/usr/bin/env bash
# Runs the sort's tests on an emulated processor (qemu-x86_64 -cpu MODEL), whatever processor runs
# `make test`: the exact-sort proof must pass and prove exactly the paths that model can run
# (EXPECTED, as its "sort paths proven here:" line names them), and the sort tests must pass on
# the path the program picks there.
#   emulated_processor_test.sh MODEL EXPECTED SORT_EXACT_TEST SORT_TEST
set -uo pipefail
model=$1
expected=$2
exact=$3
sort=$4

# One test binary on the model; its output without the per-test lines.
on_model() {
  local output status
  output=$(qemu-x86_64 -cpu "$model" "$1" 2>&1)
  status=$?
  grep -v '^\[ *\(RUN\|OK\) *\]' <<<"$output"
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $(basename "$1") on $model ended with status $status"
    return 1
  fi
}

output=$(on_model "$exact") || { echo "$output"; exit 1; }
echo "$output"
proven=$(sed -n 's/^sort paths proven here: //p' <<<"$output")
if [ "$proven" != "$expected" ]; then
  echo "FAIL: on $model the sort paths proven were '$proven', expected '$expected'"
  exit 1
fi
on_model "$sort"
