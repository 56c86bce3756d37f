#!/usr/bin/env bash
# Proves the Debian package on this machine: installs <build>/havenlist_*.deb with apt-get, starts
# the installed /usr/bin/havenlist on a virtual display until its main window shows, ends it,
# opens a collection file as a double-click in a file manager does (gio open) until it shows in
# Havenlist's window, and removes the package again. Needs root (or sudo), xvfb, xdotool and gio.
# Usage: scripts/check-deb.sh [build folder, default build]
set -euo pipefail
build=${1:-build}
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

packages=("$build"/havenlist_*.deb)
[ -f "${packages[0]}" ] || { echo "no package in $build; run make deb first"; exit 1; }
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$(realpath "${packages[0]}")"
status=0
# shellcheck disable=SC2016
xvfb-run -a bash -c '
  /usr/bin/havenlist & pid=$!
  for attempt in $(seq 1 20); do
    sleep 0.5
    if xdotool search --name "Havenlist - Untitled" >/dev/null 2>&1; then
      echo "the installed havenlist shows its main window"
      kill "$pid"
      exit 0
    fi
  done
  echo "FAIL: no window titled \"Havenlist - Untitled\" within 10 seconds"
  kill "$pid" 2>/dev/null
  exit 1' || status=1
# A double-clicked collection file, in a home of its own so that no user setting picks the program.
sample=$(mktemp -d)
printf 'Havenlist v.1.0\r\n1\r\nhttps://example.org/\r\nExample\r\n' >"$sample/Reading list.hvl"
# shellcheck disable=SC2016
HOME=$sample XDG_CONFIG_HOME=$sample/.config XDG_DATA_HOME=$sample/.local/share \
  xvfb-run -a bash -c '
  gio open "$1" &
  for attempt in $(seq 1 20); do
    sleep 0.5
    window=$(xdotool search --name "^Havenlist - Reading list.hvl\$" 2>/dev/null | head -n 1)
    if [ -n "$window" ]; then
      echo "gio open shows the collection file in the installed havenlist"
      kill "$(xdotool getwindowpid "$window")"
      exit 0
    fi
  done
  echo "FAIL: gio open did not show \"$1\" in a window titled \"Havenlist - Reading list.hvl\""
  exit 1' check "$sample/Reading list.hvl" || status=1
rm -rf "$sample"
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y havenlist
exit $status
