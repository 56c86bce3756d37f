#!/usr/bin/env bash
# The real program running natively on Wayland, in a headless compositor (sway), with title
# bars drawn by Qt itself as under a compositor without server-side decorations. Keys come from
# a virtual keyboard (wtype), the windows from the compositor's tree (swaymsg), pixels from its
# screenshots (grim). Checks: a box opened over the full-screen main window belongs to it, so
# the compositor shows it on top and gives it the keys; the About box is opaque, with no label
# letting what lies below show through. A compositor that does not start is a failure.
set -euo pipefail
program=$(realpath "$1")

# shellcheck source=tests/app/support/session.sh
. "$(dirname "$0")/support/session.sh"
require sway swaymsg wtype grim convert python3 setpriv
private_session
work=$HOME

# The compositor's own folder. sway refuses to run as root, so under root it runs as nobody
# and everything else, as root, may still reach its sockets.
compositor=$work/compositor
mkdir -m 700 "$compositor"
run_compositor=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$compositor"
  run_compositor=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
cat >"$work/config" <<'EOF'
output HEADLESS-1 resolution 1280x1024 bg #000000 solid_color
xwayland disable
# Qt draws every title bar, as under a compositor without server-side decorations.
for_window [app_id=".*"] border csd
for_window [title="^Havenlist - "] fullscreen enable
EOF
chmod 644 "$work/config"
chmod 711 "$work"
"${run_compositor[@]}" env -i PATH=/usr/bin:/bin HOME="$compositor" XDG_RUNTIME_DIR="$compositor" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
pids+=($!)
socket() { ls "$compositor" 2>/dev/null | grep -qx 'wayland-[0-9]*' && ls "$compositor"/sway-ipc.*.sock >/dev/null 2>&1; }
if ! wait_until 20 socket; then
  echo "FAIL: sway did not start:"
  cat "$work/sway.log"
  exit 1
fi
export WAYLAND_DISPLAY=$compositor/$(ls "$compositor" | grep -x 'wayland-[0-9]*')
SWAYSOCK=$(ls "$compositor"/sway-ipc.*.sock)
export SWAYSOCK
unset DISPLAY QT_WAYLAND_DISABLE_WINDOWDECORATION
export QT_QPA_PLATFORM=wayland

# One virtual keyboard for the whole run: a keyboard that comes and goes with each key press
# makes the program drop its keyboard state and miss modifiers.
wtype -s 600000 &
pids+=($!)

# "id x y width height focused border" of the program's window captioned as given, from the
# compositor's tree; nothing while there is none.
window() {
  swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, re, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("app_id") and re.fullmatch(sys.argv[1], node.get("name") or ""):
        r, w = node["rect"], node["window_rect"]
        print(node["id"], r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"],
              int(node["focused"]), node["border"])
        break' "$1"
}
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
focused() { [ "$(window "$1" | cut -d' ' -f6)" = 1 ]; }

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
if ! wait_until 20 focused '^Havenlist - Untitled$'; then
  echo "FAIL: the main window did not appear with the focus"
  cat "$work/program.log"
  exit 1
fi

# Help over the full-screen main window: a box the compositor knows as the window's own is
# drawn over it and may take the keys; any other box stays hidden behind it.
wtype -M alt -k h -m alt -s 300 -k h
if wait_until 10 shown '^havenlist$'; then
  read -r id x y width height _ _ < <(window '^havenlist$')
  grim -g "$x,$y ${width}x$height" "$work/help.png"
  grid=$(convert "$work/help.png" -fill black +opaque 'rgb(128,128,255)' -fill white \
    -opaque 'rgb(128,128,255)' -format '%[fx:mean]' info:)
  if awk -v f="$grid" 'BEGIN { exit !(f < 0.1) }'; then
    pass "the Help box is on the screen over the full-screen main window"
  else
    fail "where the Help box is, $grid of the screen shows the main window's grid"
  fi
  # sway leaves the focus on a full-screen window when a box of its own opens over it.
  focused '^havenlist$' || swaymsg "[con_id=$id] focus" >/dev/null 2>&1 || true
  wtype -k Return
  if wait_until 10 gone '^havenlist$'; then
    pass "Enter reached the Help box and closed it"
  else
    fail "Enter did not close the Help box (focused: $(window '^havenlist$' | cut -d' ' -f6))"
  fi
else
  fail "Alt+H, H showed no box"
fi

# The About box beside the main window, over the compositor's black background: the five
# labels that fill their rectangles show the box's colour there, not what lies below.
swaymsg '[title="^Havenlist - "] fullscreen disable, floating enable, move position 0 0' >/dev/null
wtype -M alt -k h -m alt -s 300 -k a
if wait_until 10 focused '^AbouT$'; then
  read -r _ x y width height _ border < <(window '^AbouT$')
  [ "$border" = csd ] && pass "the About box's title bar is drawn by Qt" ||
    fail "the About box's frame is drawn by the compositor ($border)"
  # The client area sits inside Qt's frame, which is as wide on the left, right and bottom.
  side=$(((width - 318) / 2))
  top=$((height - 215 - side))
  holes=()
  find_holes() {
    holes=()
    grim -g "$x,$y ${width}x$height" "$work/about.png" || return 1
    local label name left upper pixel
    for label in "Label3 260 27" "Label6 151 45" "Label7 12 112" "Label8 83 136" "Label9 75 154"; do
      read -r name left upper <<<"$label"
      pixel=$(convert "$work/about.png" -format "%[pixel:p{$((side + left + 1)),$((top + upper + 1))}]" info:)
      [ "$pixel" = "srgb(128,128,255)" ] || holes+=("$name: $pixel")
    done
    [ ${#holes[@]} -eq 0 ]
  }
  if wait_until 5 find_holes; then
    pass "the About box's five filled labels are opaque"
  else
    fail "labels of the About box show what lies below: ${holes[*]}"
  fi
  wtype -k Return
  wait_until 10 gone '^AbouT$' && pass "Enter closed the About box" ||
    fail "Enter did not close the About box"
else
  fail "Alt+H, A showed no About box with the focus"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
