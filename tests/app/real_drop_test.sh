#!/usr/bin/env bash
# Drags from another program onto the real window on a virtual X display, with the pointer
# moved by xdotool: a browser's link (the drop reports a copy and Copy Web then gives the
# address), a uri-list of links, and a collection file, whose drop asks about the unsaved links
# first and, answered No, opens the file.
set -euo pipefail
program=$(realpath "$1")
source=$(realpath "$2")

if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
  export HAVENLIST_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d)
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
passed=0
failed=0
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $1: got '$2', expected '$3'"
    failed=$((failed + 1))
  fi
}

# Runs the command given until it succeeds, for at most $1 seconds.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Havenlist - Untitled$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$main")"
to_x=$((X + WIDTH / 2))
to_y=$((Y + HEIGHT / 2))

# Starts the drag source with the arguments, drags from it to the middle of the main window and
# prints what the drop made of it. The source says when its drag has begun and when a window
# under the pointer answers it (see drag_source.cpp); the button is let go once the main window
# has offered to take the drop.
drag() {
  "$source" "$@" >"$work/result" 2>"$work/progress" &
  local from=$!
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^drag source$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
  xdotool mousemove --sync "$x" "$y" mousedown 1
  wait_until 20 grep -qx dragging "$work/progress" || echo "the drag did not begin" >&2
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync "$((x + (to_x - x) * step / 10))" "$((y + (to_y - y) * step / 10))"
  done
  # Nudged until the main window answers: each move makes the drag ask it again.
  offered() {
    grep -qx 'offered copy' "$work/progress" || { xdotool mousemove_relative --sync 0 1; false; }
  }
  wait_until 20 offered || echo "the main window did not offer to take the drop" >&2
  xdotool mouseup 1
  timeout 20 tail --pid="$from" -f /dev/null || kill "$from"
  cat "$work/result"
}

# The clipboard holds the expected text, after pressing Copy Web in the main window as often as
# it takes for the window to be back in charge after the drop.
copied() {
  xdotool windowfocus --sync "$main" key ctrl+c
  clipboard=$("$source" clipboard)
  [ "$clipboard" = "$1" ]
}

check "a browser's link is taken as a copy" "$(drag link 'https://example.org/caf%C3%A9' 'Café')" copy
wait_until 20 copied "https://example.org/caf%C3%A9" || true
check "Copy Web gives the dropped address" "$clipboard" "https://example.org/caf%C3%A9"

check "a uri-list of links is taken as a copy" "$(drag links 3)" copy

printf 'Havenlist v.1.0\r\n1\r\nhttps://a.example/\r\none\r\n' >"$work/dropped.hvl"
check "a collection file is taken as a copy" "$(drag file "$work/dropped.hvl")" copy
confirm=$(timeout 20 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n 1)
check "the unsaved links are asked about" "$([ -n "$confirm" ] && echo asked)" asked
xdotool windowfocus --sync "$confirm" key alt+n
opened=$(timeout 20 xdotool search --sync --onlyvisible --name '^Havenlist - dropped.hvl$' | head -n 1)
check "answered No, the dropped file opens" "$opened" "$main"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
