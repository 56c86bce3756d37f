#!/usr/bin/env bash
# Runs ctest in the current folder with the arguments given, and fails when any test did not
# run: a skipped test proves nothing, and on a machine set up by scripts/install-deps.sh every
# test can run.
set -uo pipefail
# A few steps of the tests need real root (see tests/support/Privileges.h), which a user gets
# through `sudo -n`: asked here once, so a password is typed at the start, not missed later.
if [ "$(id -u)" -ne 0 ] && ! sudo -v; then
  echo "FAIL: run the tests as root or as a user with sudo; sudo -v failed" >&2
  exit 1
fi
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
