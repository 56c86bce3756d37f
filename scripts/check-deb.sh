#!/usr/bin/env bash
# Proves the Debian package on this machine: installs <build>/havenlist_*.deb with apt-get, starts
# the installed /usr/bin/havenlist on a virtual display until its main window shows, ends it, and
# removes the package again. Needs root (or sudo), xvfb and xdotool.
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
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y havenlist
exit $status
