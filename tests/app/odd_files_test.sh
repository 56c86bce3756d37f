#!/usr/bin/env bash
# Odd files met through the real window on a virtual X display with a window manager, from the
# three ways a file comes in (the FILE argument, the Open dialog, a drop from another program):
#   a named pipe, a device and a socket get the error box at once, and the window goes on;
#   a file whose name is not UTF-8 opens, shows a readable caption and saves to that same file;
#   a 16 MB cell opens, keys are answered promptly (with the cell editor open too), the peak
#   memory stays within a few times the cell's size, and Save writes the cell back byte for byte.
set -euo pipefail
program=$(realpath "$1")
drag_source=$(realpath "$2")

# shellcheck source=tests/app/support/session.sh
. "$(dirname "$0")/support/session.sh"
on_virtual_display "$@"
require openbox xdotool python3
unset QT_QPA_PLATFORM
private_session
start_openbox
work=$session_home/work
mkdir "$work"

# The window of program $pid captioned as the pattern given; its id in $found.
found=""
find_window() {
  found=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1)
  [ -n "$found" ]
}
pid=""
start() {
  "$program" "$@" &
  pid=$!
  pids+=($pid)
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Starts the program with the arguments; the main window's id in $main once it has the caption.
start_with() {
  local caption=$1
  shift
  start "$@"
  main=""
  wait_until 60 find_window "$caption" && main=$found
}
keys() { xdotool windowactivate --sync "$main" key "$@"; }
gone() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$1"; }
caption() { xdotool getwindowname "$main" 2>/dev/null; }

drag() { drag_onto "$main" "$drag_source" "$work" "$@" >/dev/null; }

# The Open dialog, given a path typed into its name box.
open_by_dialog() {
  keys alt+f o
  local dialog=""
  wait_until 10 find_window '^Open$' && dialog=$found
  [ -n "$dialog" ] || return 1
  xdotool windowactivate --sync "$dialog" key ctrl+a
  # Slowly: xdotool types a character the keyboard map lacks (U+FFFD) by mapping a key for it.
  xdotool type --delay 40 "$1"
  xdotool key Return
}

# --- Anything but a regular file: the error box at once, over the untitled window ------------

mkfifo "$work/pipe.hvl"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/socket.hvl"

# The error box ("Havenlist") within a few seconds; Enter closes it and the window stays.
refused() {
  local what=$1 box=""
  wait_until 10 find_window '^Havenlist$' && box=$found
  if [ -z "$box" ]; then
    fail "$what: no error box (the window is '$(caption)')"
    return
  fi
  xdotool windowactivate --sync "$box" key Return
  if wait_until 10 gone "$box" && [ "$(caption)" = "Havenlist - Untitled" ] && kill -0 "$pid"; then
    pass "$what: the error box came at once and the window went on"
  else
    fail "$what: the box stayed, or the window did not stay untitled and open"
  fi
}

for odd in "$work/pipe.hvl" /dev/zero "$work/socket.hvl"; do
  start_with '^Havenlist - Untitled$' "$odd"
  refused "$odd as FILE"
  stop
done
start_with '^Havenlist - Untitled$'
open_by_dialog "$work/pipe.hvl" && refused "the pipe from the Open dialog" ||
  fail "the Open dialog did not open"
drag file "$work/pipe.hvl"
refused "the pipe dropped"
stop

# --- A name that is not UTF-8 -----------------------------------------------------------------

latin=$(printf 'caf\xe9.hvl')
one_entry() { printf 'Havenlist v.1.0\r\n1\r\nhttps://a.example/\r\none\r\n' >"$work/$latin"; }
one_entry
shown_caption=$(printf 'Havenlist - caf\xef\xbf\xbd.hvl')
listing_before=$(ls "$work")

# After the window shows the file's caption: one entry added, saved, and found in that file.
opens_and_saves() {
  local what=$1
  if [ -z "$main" ] || [ "$(caption)" != "$shown_caption" ]; then
    local windows
    windows=$(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null | tr '\n' '|')
    fail "$what: the caption is '$(caption)', not '$shown_caption' (the program's windows: $windows)"
    return
  fi
  keys ctrl+a
  keys alt+f s
  saved() { [ "$(sed -n 2p "$work/$latin")" = $'2\r' ]; }
  if wait_until 20 saved && [ "$(ls "$work")" = "$listing_before" ]; then
    pass "$what: opened, shown as '$shown_caption', saved to the same file"
  else
    fail "$what: not saved to the file (its count line: '$(sed -n 2p "$work/$latin")'; the folder: $(ls "$work" | tr '\n' ' '))"
  fi
}

start_with '^Havenlist - ' "$work/$latin"
opens_and_saves "the name as FILE"
stop
one_entry
start_with '^Havenlist - Untitled$'
# The dialog lists the name with U+FFFD, and gives it so when the user picks it. xdotool now and
# then loses the typed U+FFFD, or the Enter to the name's completion list, and the dialog is
# left or closed without a name; so the typing is tried up to three times, each attempt said.
for attempt in 1 2 3; do
  open_by_dialog "$work/$(printf 'caf\xef\xbf\xbd.hvl')" || fail "the Open dialog did not open"
  wait_until 20 find_window '^Havenlist - caf' && break
  echo "    the Open dialog, attempt $attempt: the windows are $(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  find_window '^Open$' && xdotool windowactivate --sync "$found" key Escape
  wait_until 10 gone "$found" || true
  # A name that lost its U+FFFD names no file: its error box goes before the next attempt.
  if find_window '^[Hh]avenlist$'; then
    xdotool windowactivate --sync "$found" key Return
    wait_until 10 gone "$found" || true
  fi
done
opens_and_saves "the name from the Open dialog"
stop
one_entry
start_with '^Havenlist - Untitled$'
drag uri "file://$work/caf%E9.hvl"
wait_until 20 find_window '^Havenlist - caf' || true
opens_and_saves "the name dropped as a file manager sends it"
stop

# --- A 16 MB cell -----------------------------------------------------------------------------

cell_bytes=$((16 * 1024 * 1024))
write_collection() {
  python3 - "$1" "$2" <<'EOF'
import sys
size = int(sys.argv[2])
words = b"lorem ipsum dolor sit amet consectetur adipiscing elit "
cell = (b"https://a.example/?q=" + words * (size // len(words) + 1))[:size]
with open(sys.argv[1], "wb") as out:
    out.write(b"Havenlist v.1.0\r\n2\r\n" + cell + b"\r\nremark\r\nhttps://b.example/\r\n\r\n")
EOF
}

# Keys answered within $answer_limit seconds: the help box comes and Enter closes it.
answer_limit=10
answers() {
  local t0=$SECONDS box=""
  keys alt+h h
  wait_until "$answer_limit" find_window '^Havenlist$' && box=$found
  [ -n "$box" ] || return 1
  xdotool windowactivate --sync "$box" key Return
  wait_until "$answer_limit" gone "$box" || return 1
  echo "    answered in $((SECONDS - t0)) s" >&2
}

# Opens the file, asks the window for an answer, opens the cell editor on the first cell (its
# whole text), asks again, closes the editor and saves; prints the peak memory in kB.
peak_memory_working_on() {
  local file=$1 what=$2
  cp "$file" "$work/original"
  start_with '^Havenlist - ' "$file"
  if [ -z "$main" ]; then
    fail "$what: the file did not open within a minute"
    return
  fi
  answers || fail "$what: no answer to a key within $answer_limit s"
  keys Return
  answers || fail "$what: with the cell editor open, no answer to a key within $answer_limit s"
  keys Return
  local inode
  inode=$(stat -c %i "$file")
  keys alt+f s
  replaced() { [ "$(stat -c %i "$file")" != "$inode" ]; }
  if wait_until 60 replaced && cmp -s "$file" "$work/original"; then
    pass "$what: saved back byte for byte"
  else
    fail "$what: the saved file differs from the one opened"
  fi
  awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" >"$work/peak"
  stop
}

write_collection "$work/small.hvl" 64
peak_memory_working_on "$work/small.hvl" "a small cell"
baseline=$(cat "$work/peak")
write_collection "$work/big.hvl" "$cell_bytes"
peak_memory_working_on "$work/big.hvl" "a 16 MB cell"
peak=$(cat "$work/peak")
# The file's bytes once, the editor's text (two bytes a character) and the copies made when
# it is stored: a few times the cell's size above the window's own.
bound=$((baseline + 5 * cell_bytes / 1024))
echo "    peak memory: ${baseline} kB with a small cell, ${peak} kB with a 16 MB cell (bound ${bound} kB)"
if [ "$peak" -le "$bound" ]; then
  pass "a 16 MB cell costs $(((peak - baseline) * 100 / (cell_bytes / 1024)))% of its size in memory"
else
  fail "a 16 MB cell raised the peak memory by $(((peak - baseline) / 1024)) MB (bound $(((bound - baseline) / 1024)) MB)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
