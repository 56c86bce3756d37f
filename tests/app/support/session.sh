# What the scripts that drive the real program share; sourced, after `set -euo pipefail`.
#   on_virtual_display ARGS...      runs the script again on a virtual X display of its own
#   require TOOL...        fails the script when a tool is missing
#   private_session        a home and runtime folder of its own, removed at the end with every
#                          process in $pids
#   start_openbox          the window manager, on $DISPLAY
#   pass, fail             count and print a check's outcome; the script ends with the counts
#   wait_until SECONDS COMMAND...   runs the command until it succeeds, for at most SECONDS

on_virtual_display() {
  if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
    export HAVENLIST_UNDER_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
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
