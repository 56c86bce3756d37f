#!/usr/bin/env bash
# Renders the icon PNGs from their sources in app/icons: the toolbar images from their XPM pixel
# grids, the application icon at every hicolor size from its SVG. The PNGs are kept in the
# repository, so this runs only after a source has changed. Needs imagemagick and librsvg2-bin.
set -euo pipefail
cd "$(dirname "$0")/../app/icons"

for name in new open save print exit; do
  # -strip keeps time stamps out, so an unchanged image renders to the same bytes.
  convert "$name.xpm" -strip "PNG32:$name.png"
done

for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --output "hicolor/${size}x${size}/havenlist.png" havenlist.svg
done
