#!/usr/bin/env bash
# Runs the real program on a virtual display with its own D-Bus session and accessibility bus,
# and walks it over AT-SPI (accessibility_test.py). A bus that cannot be set up is a failure.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
  export HAVENLIST_UNDER_XVFB=1
  exec timeout 150 "$here/../support/on-own-display.sh" dbus-run-session -- "$0" "$@"
fi

# Nothing of the machine's own session may leak in.
unset QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS
export NO_AT_BRIDGE=0 GTK_MODULES=
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
if ! dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null; then
  echo "FAILED: the accessibility bus does not start"
  exit 1
fi
# A second argument names another walk to run in the same setting.
/usr/bin/python3 "$here/${2:-accessibility_test.py}" "$program"
