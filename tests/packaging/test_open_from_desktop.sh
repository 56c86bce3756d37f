#!/usr/bin/env bash
# Installs the build into a temporary prefix and opens collection files the way a file manager
# does on a double-click (gio open, which finds the program through the launcher's MimeType and
# Exec lines), on a virtual X display: each must come up in Havenlist's window, captioned with
# its name. A file named *.hvl and a file known by its signature line alone are tried, both with
# a blank in the name.
# Arguments: the cmake program, the build folder, the sample files folder.
set -euo pipefail
cmake=$1 build=$2 samples=$3

if [ -z "${HAVENLIST_UNDER_XVFB:-}" ]; then
  export HAVENLIST_UNDER_XVFB=1
  exec "$(dirname "$0")/../support/on-own-display.sh" "$0" "$@"
fi
unset QT_QPA_PLATFORM

# The program that gio starts is no child of this script; the display's end ends it at the latest.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share

# A desktop of nothing but this install: no user settings, no other programs' file types.
home=$prefix/home
mkdir -p "$home/.config" "$home/.local/share" "$prefix/files"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_DATA_DIRS=$share:/usr/share XDG_CONFIG_DIRS=$prefix/etc PATH=$prefix/bin:$PATH
update-mime-database "$share/mime"
update-desktop-database "$share/applications"

failures=0
handler=$(gio mime application/x-havenlist 2>/dev/null | sed -n 's/^Default application.*: //p')
if [ "$handler" != "org.example.Havenlist.desktop" ]; then
  echo "FAIL: the default application for collection files is '$handler'"
  failures=$((failures + 1))
fi
for sample in collection.hvl collection; do
  file="$prefix/files/my $sample"
  cp "$samples/$sample" "$file"
  gio open "$file" &
  caption="Havenlist - my $sample"
  if window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1) &&
    [ -n "$window" ]; then
    echo "opened '$file' in the window '$caption'"
    pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
    if [ -n "$pid" ]; then
      kill "$pid"
      # Gone before the next file is opened, so the two never meet on the display.
      for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
  else
    echo "FAIL: gio open '$file' shows no window '$caption'"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
