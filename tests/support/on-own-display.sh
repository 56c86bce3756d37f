#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and returns its status. Xvfb picks a free
# display number itself (-displayfd) and says it once it is ready, so tests started at the same
# moment never share one (xvfb-run -a can give two of them the same number, and the second then
# runs on the first one's display until that one ends). The display ends with the command.
set -euo pipefail
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 600); do
  [ -s "$display_file" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "FAIL: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$display_file" ]; then
  echo "FAIL: Xvfb named no display within 30 s" >&2
  exit 1
fi
DISPLAY=:$(head -n 1 "$display_file")
export DISPLAY
"$@" && status=0 || status=$?
exit "$status"
