#!/usr/bin/env bash
# The real program on a virtual X display under a window manager, driven as a user drives it:
# real key events (xdotool), another program's clipboard (xclip), and closing through the
# window manager. Every wait is bounded; a check that fails is reported and the rest still run.
set -euo pipefail
program=$1

# shellcheck source=tests/app/support/session.sh
. "$(dirname "$0")/support/session.sh"
on_virtual_display "$@"
require openbox xdotool xclip xprop
unset QT_QPA_PLATFORM
private_session
start_openbox

"$program" &
pid=$!
pids+=($pid)

main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Havenlist - Untitled$' | head -n 1 || true)
if [ -z "$main" ]; then
  echo "FAIL: no window captioned 'Havenlist - Untitled' appeared"
  exit 1
fi
pass "the main window appeared: $(xdotool getwindowgeometry "$main" | tr -s '\n ' ' ')"
xdotool windowactivate --sync "$main"

# The program's visible windows other than the main window: open menus and boxes.
others() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" || true; }
one_other() { [ "$(others | wc -l)" -eq 1 ]; }
no_other() { [ -z "$(others)" ]; }
# "x y width height" of a window.
placement() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '
    /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}'
}
# The one open menu's placement after the keys given, or nothing when not exactly one opened.
menu_after() {
  xdotool key "$@"
  wait_until 5 one_other && placement "$(others)"
}
# Closes whatever menu or box is open, so the next check starts from the bare window with the
# grid taking the keys: the last Escape leaves the menu bar, which keeps the keyboard after its
# menu closed.
back_to_main() {
  local tries=0
  until no_other || [ $tries -ge 5 ]; do
    xdotool key Escape
    wait_until 2 no_other || true
    tries=$((tries + 1))
  done
  xdotool windowactivate --sync "$main" key Escape 2>/dev/null || true
}

# Alt+F opens the same menu each time, and from it F moves right to Find, whose W is Web.
file_menu=$(menu_after alt+f || true)
back_to_main
same=1
for press in 2 3; do
  again=$(menu_after alt+f || true)
  back_to_main
  if [ -z "$file_menu" ] || [ "$again" != "$file_menu" ]; then
    same=0
    fail "Alt+F press $press opened the menu at '$again', press 1 the one at '$file_menu'"
  fi
done
[ $same -eq 1 ] && pass "Alt+F opened the menu at '$file_menu' three times in a row"

first=$(menu_after alt+f || true)
next=$(menu_after f || true)
read -r first_x _ <<<"${first:-0 0}"
read -r next_x _ <<<"${next:-0 0}"
if [ -n "$first" ] && [ "$first" = "$file_menu" ] && [ -n "$next" ] && [ "$next_x" -gt "$first_x" ]; then
  pass "F in the File menu moved to the menu at '$next'"
else
  fail "Alt+F, F opened '$first' then '$next', not File then a menu to its right"
fi
xdotool key w
if timeout 10 xdotool search --sync --onlyvisible --name '^Searching Web$' >/dev/null; then
  pass "Alt+F, F, W opened the 'Searching Web' box"
else
  fail "Alt+F, F, W did not open the 'Searching Web' box"
fi
back_to_main

# Two lines from another program's clipboard: the cell keeps the first, and Copy Web hands it
# back to that program.
printf 'first.example\nsecond.example\n' | xclip -selection clipboard -i
xdotool key F2 ctrl+v Return ctrl+c
copied() { [ "$(xclip -selection clipboard -o 2>/dev/null)" != "$(printf 'first.example\nsecond.example')" ]; }
wait_until 5 copied || true
cell=$(xclip -selection clipboard -o 2>/dev/null || true)
if [ "$cell" = "first.example" ]; then
  pass "a two-line paste kept its first line"
else
  fail "a two-line paste left '$cell' in the cell, not 'first.example'"
fi
back_to_main

# Closing with unsaved changes asks; Cancel keeps the program, No ends it.
ask_to_close() {
  xdotool windowactivate --sync "$main" key alt+F4
  timeout 10 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n 1 || true
}
prompt=$(ask_to_close)
if [ -n "$prompt" ]; then
  pass "closing with unsaved changes asked to save"
  xdotool key Escape
  gone() { ! xdotool getwindowname "$prompt" >/dev/null 2>&1 || no_other; }
  if wait_until 5 gone && kill -0 "$pid" 2>/dev/null && xdotool getwindowname "$main" >/dev/null; then
    pass "Cancel kept the program and its window"
  else
    fail "after Cancel the prompt stayed or the program ended"
  fi
  prompt=$(ask_to_close)
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  if [ -n "$prompt" ] && xdotool key n && wait_until 10 ended; then
    pass "No ended the program"
  else
    fail "No on the second close did not end the program"
  fi
else
  fail "closing with unsaved changes showed no 'Confirm' box"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
