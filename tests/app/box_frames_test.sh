#!/usr/bin/env bash
# The boxes' frames and owners on X11, under a real window manager (openbox): every box and
# dialog (Help, error, Open, About, Confirm) is transient for the main window; the About box's
# frame offers neither maximise nor resizing, its Motif hints ask for neither minimise nor
# maximise, and a minimise that the window manager carries out anyway (openbox offers it for
# every dialog, and hides the main window with it) does not leave the program without a visible
# window while the box waits for Enter.
set -euo pipefail
program=$1

# shellcheck source=tests/app/support/session.sh
. "$(dirname "$0")/support/session.sh"
on_virtual_display "$@"
require openbox xdotool xprop
unset QT_QPA_PLATFORM
private_session
start_openbox

"$program" &
pid=$!
pids+=($pid)
# The program's visible window captioned as given (a search meets windows that come and go, and
# says so on standard error).
found=""
find_window() {
  found=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1)
  [ -n "$found" ]
}
wait_until 20 find_window '^Havenlist - Untitled$' || { echo "FAIL: the main window did not appear"; exit 1; }
main=$found

# The program's visible window captioned $1, after the keys given; nothing when none came.
box_after() {
  local caption=$1
  shift
  xdotool windowactivate --sync "$main" key "$@"
  found=""
  wait_until 10 find_window "$caption" || true
  echo "$found"
}
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ { print $NF }'; }
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1"; }
gone() { ! visible "$1"; }
# The box's owner as the window manager learns it, against the main window's id.
owned_by_main() {
  local box=$1 what=$2 owner
  owner=$(transient_for "$box")
  if [ -n "$owner" ] && [ $((owner)) -eq "$main" ]; then
    pass "$what is transient for the main window"
  else
    fail "$what is transient for '${owner:-nothing}', not the main window ($main)"
  fi
}

# Opens a box with the keys given, checks its owner and closes it again:
# owned_box WHAT CAPTION CLOSING-KEY KEYS...
owned_box() {
  local what=$1 caption=$2 closing=$3 box
  shift 3
  box=$(box_after "$caption" "$@")
  if [ -z "$box" ]; then
    fail "$* showed no $what"
    return
  fi
  owned_by_main "$box" "the $what"
  xdotool key "$closing"
  wait_until 5 gone "$box" || fail "$closing did not close the $what"
}

owned_box "Help box" '^Havenlist$' Return alt+h h
# Print without a printer (CTest points the tests at no print server) ends in the error box.
owned_box "error box" '^Havenlist$' Return alt+f p
owned_box "Open dialog" '^Open$' Escape alt+f o

about=$(box_after '^AbouT$' alt+h a)
if [ -z "$about" ]; then
  fail "Alt+H, A showed no About box"
else
  owned_by_main "$about" "the About box"
  actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
  if grep -Eq 'MAXIMIZE|_RESIZE' <<<"$actions"; then
    fail "the About box's frame offers maximise or resizing: $actions"
  else
    pass "the About box's frame offers no maximise and no resizing"
  fi
  # flags, functions, decorations: no minimise (8) or maximise (16) function, and no such
  # buttons (32, 64) among the decorations.
  read -r flags functions decorations _ < <(xprop -id "$about" _MOTIF_WM_HINTS |
    sed -n 's/.*= //p' | tr -d ',')
  if [ -n "${flags:-}" ] && [ $((flags & 3)) -eq 3 ] && [ $((functions & 24)) -eq 0 ] &&
    [ $((decorations & 96)) -eq 0 ]; then
    pass "the About box's Motif hints ask for neither minimise nor maximise"
  else
    fail "the About box's Motif hints: flags ${flags:-none}, functions ${functions:-none}, decorations ${decorations:-none}"
  fi

  xdotool windowminimize "$about"
  both_back() { visible "$about" && visible "$main"; }
  if wait_until 10 both_back; then
    pass "after a minimise the About box and the main window are both on the screen again"
  else
    fail "after a minimise the program showed: '$(xdotool search --onlyvisible --pid "$pid" | tr '\n' ' ')'"
  fi
  xdotool windowactivate --sync "$about" key Return 2>/dev/null || true
  if wait_until 5 gone "$about" && visible "$main"; then
    pass "Enter closed the About box, and the main window stays"
  else
    fail "Enter did not close the About box, or the main window went"
  fi
fi

# Closing with unsaved changes asks in a Confirm box, owned by the main window too; Escape is
# Cancel.
xdotool windowactivate --sync "$main" key ctrl+a
owned_box "Confirm box" '^Confirm$' Escape alt+F4

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
