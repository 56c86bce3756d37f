# What the scripts that drive the real program share; sourced, after `set -euo pipefail`.
#   on_virtual_display ARGS...      runs the script again on a virtual X display of its own
#   require TOOL...        fails the script when a tool is missing
#   private_session        a home and runtime folder of its own, removed at the end with every
#                          process in $pids
#   start_openbox          the window manager, on $DISPLAY
#   pass, fail             count and print a check's outcome; the script ends with the counts
#   wait_until SECONDS COMMAND...   runs the command until it succeeds, for at most SECONDS
#   drag_onto WINDOW SOURCE FOLDER ARGS...   drags what the drag source program SOURCE
#                          (tests/app/drag_source.cpp) makes of ARGS onto the middle of WINDOW
#                          and prints what the drop made of it; FOLDER takes its messages

on_virtual_display() {
  if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
    export HAVENLIST_UNDER_XVFB=1
    exec "$(dirname "${BASH_SOURCE[0]}")/../../support/on-own-display.sh" "$0" "$@"
  fi
}

require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"
      exit 1
    fi
  done
}

pids=()
session_home=""
end_session() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -z "$session_home" ] || rm -rf "$session_home"
}
trap end_session EXIT

# Neither the program nor the window manager reads the user's settings.
private_session() {
  session_home=$(mktemp -d)
  export HOME=$session_home
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
  export XDG_RUNTIME_DIR=$session_home/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

passed=0 failed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  if ! wait_until 10 wm_running; then
    echo "FAIL: openbox did not come up"
    exit 1
  fi
}

# The source says when its drag has begun and when a window under the pointer answers it; the
# button is let go once the window has offered to take the drop.
drag_onto() {
  local target=$1 source=$2 folder=$3
  shift 3
  "$source" "$@" >"$folder/drag-result" 2>"$folder/drag-progress" &
  local from=$! window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^drag source$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$target")"
  local to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2))
  xdotool mousemove --sync "$x" "$y" mousedown 1
  wait_until 20 grep -qx dragging "$folder/drag-progress" || echo "the drag did not begin" >&2
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync "$((x + (to_x - x) * step / 10))" "$((y + (to_y - y) * step / 10))"
  done
  # Nudged until the window answers: each move makes the drag ask it again.
  offered() {
    grep -qx 'offered copy' "$folder/drag-progress" || { xdotool mousemove_relative --sync 0 1; false; }
  }
  wait_until 20 offered || echo "the window did not offer to take the drop" >&2
  xdotool mouseup 1
  timeout 20 tail --pid="$from" -f /dev/null || kill "$from"
  cat "$folder/drag-result"
}
