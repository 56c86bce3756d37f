#!/usr/bin/env bash
# Another program's clipboard pasted into the real program through X: Ctrl+V in a cell editor
# and in the search box, and the middle button's paste of the X selection, keep the first line
# only, in place of what was selected.
# The cell's text is checked in the saved file's bytes, the search by the entry it finds.
set -euo pipefail
program=$1

# shellcheck source=tests/app/support/session.sh
. "$(dirname "$0")/support/session.sh"
on_virtual_display "$@"
require openbox xdotool xclip xprop cmp
unset QT_QPA_PLATFORM
private_session
start_openbox

list=$session_home/list.hvl
printf 'Havenlist v.1.0\r\n2\r\nhttp://old.example/\r\none\r\nhttp://a.example/\r\ntwo\r\n' >"$list"
"$program" "$list" &
pid=$!
pids+=($pid)
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Havenlist - list.hvl$' | head -n 1 || true)
if [ -z "$main" ]; then
  echo "FAIL: no window captioned 'Havenlist - list.hvl' appeared"
  exit 1
fi
xdotool windowactivate --sync "$main"

others() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" || true; }
no_other() { [ -z "$(others)" ]; }
# Byte for byte: a line break the paste brought along counts.
clipboard_is() { xclip -selection clipboard -o 2>/dev/null | cmp -s - <(printf '%s' "$1"); }

# F2 opens the first entry's address with all of it selected; the paste replaces it by the
# clipboard's first line, although the second line ends as the old address does.
printf 'My bookmark\nhttp://new.example/' | xclip -selection clipboard -i
xdotool key F2 ctrl+v Return
xdotool key alt+f s
want=$session_home/want.hvl
printf 'Havenlist v.1.0\r\n2\r\nMy bookmark\r\none\r\nhttp://a.example/\r\ntwo\r\n' >"$want"
saved() { cmp -s "$list" "$want"; }
if wait_until 10 saved; then
  pass "the cell took the clipboard's first line and Save wrote it"
else
  fail "the saved file holds $(od -c "$list" | head -n 8 | tr -s ' \n' ' ')"
fi
wait_until 5 no_other || xdotool key Escape

# The search box: an address copied with its line break finds the entry that holds it.
printf 'http://a.example/\n' | xclip -selection clipboard -i
xdotool windowactivate --sync "$main" key alt+f f w
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Searching Web$' | head -n 1 || true)
if [ -z "$box" ]; then
  fail "Alt+F, F, W opened no 'Searching Web' box"
else
  xdotool key ctrl+v Return
  searched() { ! xdotool getwindowname "$box" >/dev/null 2>&1 || ! xdotool search --onlyvisible --name '^Searching Web$' >/dev/null 2>&1; }
  wait_until 5 searched || true
  # Copy Web hands the found entry's address to the clipboard.
  xdotool key ctrl+c
  if wait_until 5 clipboard_is 'http://a.example/' && no_other; then
    pass "the pasted address found entry 2"
  else
    fail "after the search the clipboard holds '$(xclip -selection clipboard -o 2>/dev/null || true)'" \
      "and the open boxes are: $(for w in $(others); do xdotool getwindowname "$w"; done | tr '\n' '|')"
  fi
fi

wait_until 5 no_other || xdotool key Escape

# The X selection pasted with the middle button into Find, Remark: "one" finds entry 1, whose
# address Copy Web then hands over.
printf 'one\ntwo\n' | xclip -selection primary -i
xdotool windowactivate --sync "$main" key alt+f f r
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Searching Remark$' | head -n 1 || true)
if [ -z "$box" ]; then
  fail "Alt+F, F, R opened no 'Searching Remark' box"
else
  # The edit field runs across the middle of the box, between the prompt and the buttons.
  read -r width height < <(xdotool getwindowgeometry --shell "$box" |
    awk -F= '/^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print w, h}')
  xdotool mousemove --window "$box" $((width / 2)) $((height / 2)) click 2
  xdotool key Return
  wait_until 5 no_other || true
  xdotool key ctrl+c
  if wait_until 5 clipboard_is 'My bookmark' && no_other; then
    pass "the middle button's paste found entry 1"
  else
    fail "after the middle button's search the clipboard holds '$(xclip -selection clipboard -o 2>/dev/null || true)'" \
      "and the open boxes are: $(for w in $(others); do xdotool getwindowname "$w"; done | tr '\n' '|')"
  fi
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
