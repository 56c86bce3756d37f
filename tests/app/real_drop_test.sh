#!/usr/bin/env bash
# Drags from another program onto the real window on a virtual X display, with the pointer
# moved by xdotool: a browser's link (the drop reports a copy and Copy Web then gives the
# address), a uri-list of links, and a collection file, whose drop asks about the unsaved links
# first and, answered No, opens the file.
set -euo pipefail
program=$(realpath "$1")
source=$(realpath "$2")

# shellcheck source=tests/app/support/session.sh
. "$(dirname "$0")/support/session.sh"
on_virtual_display "$@"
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

main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Havenlist - Untitled$' | head -n 1)

# Drags what the drag source makes of the arguments to the middle of the main window and prints
# what the drop made of it.
drag() { drag_onto "$main" "$source" "$work" "$@"; }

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
