#!/usr/bin/env bash
# The built program's command line: --help, --version and a bad option, with and without a
# display, and a FILE opened at start (an absolute path, a relative one, a file:// URI, an empty
# one, a file with a wrong signature, a missing file), each in a real window on a virtual X
# display, found by its caption.
set -euo pipefail
program=$(realpath "$1")

if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
  export HAVENLIST_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/on-own-display.sh" "$0" "$@"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

printf 'Havenlist v.1.0\r\n2\r\nhttps://a.example/\r\none\r\nhttps://b.example/\r\n\r\n' >"$work/two.hvl"
mkdir "$work/sub folder"
cp "$work/two.hvl" "$work/sub folder/My List.hvl"
printf 'Havenlist v.2.0\r\n1\r\nx\r\n\r\n' >"$work/newer.hvl"

# Options answered without a window, also where there is no window system at all: no display,
# no Wayland, no platform named, as on a terminal over ssh or in a script.
for display in "with a display" "without a display"; do
  run() {
    if [ "$display" = "with a display" ]; then
      timeout 10 "$program" "$@"
    else
      timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"
    fi
  }
  out=$(run --help 2>"$work/err") && status=0 || status=$?
  { [ $status -eq 0 ] && grep -q '^Usage: .* \[options\] \[FILE\]$' <<<"$out"; } && pass ||
    fail "--help $display: status $status, output: $out $(cat "$work/err")"
  out=$(run --help-all 2>"$work/err") && status=0 || status=$?
  { [ $status -eq 0 ] && grep -q '^Usage: .* \[options\] \[FILE\]$' <<<"$out"; } && pass ||
    fail "--help-all $display: status $status, output: $out $(cat "$work/err")"
  out=$(run --version 2>"$work/err") && status=0 || status=$?
  { [ $status -eq 0 ] && [ "$out" = "havenlist 1.0" ]; } && pass ||
    fail "--version $display: status $status, output: $out $(cat "$work/err")"
  # Text that cannot be written is a failure, named, never a success.
  for option in --help --help-all --version; do
    run "$option" >/dev/full 2>"$work/err" && status=0 || status=$?
    { [ $status -eq 1 ] && grep -q 'No space left on device' "$work/err"; } && pass ||
      fail "$option $display onto a full disk: status $status, stderr: $(cat "$work/err")"
  done
  for bad in "--frobnicate" "-q" "$work/two.hvl $work/two.hvl"; do
    # shellcheck disable=SC2086
    run $bad >"$work/out" 2>"$work/err" && status=0 || status=$?
    { [ $status -eq 1 ] && [ ! -s "$work/out" ] && grep -q '^Usage: ' "$work/err"; } && pass ||
      fail "'$bad' $display: status $status (124: a window stayed open), stderr: $(cat "$work/err")"
  done
done
# Qt's own options still reach Qt.
out=$(timeout 10 "$program" -platform offscreen --version 2>"$work/err") && status=0 || status=$?
{ [ $status -eq 0 ] && [ "$out" = "havenlist 1.0" ]; } && pass ||
  fail "-platform offscreen --version: status $status, output: $out $(cat "$work/err")"

# Starts the program with the given arguments from the given folder and waits for a window
# whose caption matches; prints its id.
start() {
  local folder=$1
  shift
  (cd "$folder" && exec "$program" "$@") &
  pid=$!
}
window() {
  timeout 15 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

opens() {
  local caption=$1 folder=$2 argument=$3
  start "$folder" "$argument"
  if [ -n "$(window "^$caption\$")" ]; then pass; else fail "'$argument' from $folder: no window '$caption'"; fi
  stop
}
opens "Havenlist - two.hvl" / "$work/two.hvl"
opens "Havenlist - two.hvl" "$work" two.hvl
opens "Havenlist - My List.hvl" "$work" "sub folder/../sub folder/My List.hvl"
opens "Havenlist - My List.hvl" / "file://$work/sub%20folder/My%20List.hvl"

# A file that cannot be opened: the untitled window, and a box over it that Enter closes.
refused() {
  local argument=$1
  start / "$argument"
  local main box
  main=$(window '^Havenlist - Untitled$')
  box=$(window '^Havenlist$')
  if [ -z "$main" ] || [ -z "$box" ]; then
    fail "'$argument': main window '$main', box '$box'"
    stop
    return
  fi
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '^Havenlist$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  if xdotool search --onlyvisible --name '^Havenlist$' >/dev/null 2>&1; then
    fail "'$argument': the box did not close with Enter"
  elif [ "$(xdotool getwindowname "$main")" != "Havenlist - Untitled" ] || ! kill -0 "$pid"; then
    fail "'$argument': the window did not stay untitled and open"
  else
    pass
  fi
  stop
}
# An empty FILE, as an unset variable in a launcher gives, is no FILE: a new collection and no
# box. The search box opening from the keyboard shows that no box holds the window.
start "$work" ""
main=$(window '^Havenlist - Untitled$')
if [ -z "$main" ]; then
  fail "'': no window 'Havenlist - Untitled'"
else
  xdotool windowfocus --sync "$main" key alt+f f w
  if [ -n "$(window '^Searching Web$')" ] && ! xdotool search --onlyvisible --name '^Havenlist$' >/dev/null 2>&1 &&
    [ "$(xdotool getwindowname "$main")" = "Havenlist - Untitled" ]; then
    pass
  else
    fail "'': a box stood over the untitled window, or the caption changed: $(xdotool getwindowname "$main")"
  fi
fi
stop

refused "$work/newer.hvl"
refused "$work/missing.hvl"
refused "file://elsewhere.example$work/two.hvl"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
