#!/usr/bin/env bash
# Runs ctest in the current folder with the arguments given, and fails when any test did not
# run: a skipped test proves nothing, and on a machine set up by scripts/install-deps.sh every
# test can run.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if grep -q '^The following tests did not run:' "$log"; then
  echo "FAIL: the tests listed above did not run; their output, in" \
    "$PWD/Testing/Temporary/LastTest.log, says what this machine lacks" >&2
  exit 1
fi
exit "$status"
