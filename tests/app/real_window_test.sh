#!/usr/bin/env bash
# Starts the real program on a virtual X display and finds its main window by its caption.
set -euo pipefail
program=$1

if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
  export HAVENLIST_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

unset QT_QPA_PLATFORM
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --name '^Havenlist - Untitled$' | head -n 1)
if [ -z "$window" ]; then
  echo "no window captioned 'Havenlist - Untitled' appeared"
  exit 1
fi
geometry=$(xdotool getwindowgeometry "$window")
echo "found window $window: $geometry"
kill -0 $pid
echo "1 passed, 0 failed"
