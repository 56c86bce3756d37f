#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; installs only what is missing,
# so running it again is cheap.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libxml2-dev libsqlite3-dev rapidjson-dev
  liblz4-dev libplist-dev libcsv-dev libinih-dev
  fonts-liberation fonts-dejavu-core xvfb xauth xdotool x11-utils libxcb1-dev
  openbox xclip
  qt6-wayland sway wtype grim
  poppler-utils cups cups-client cups-bsd printer-driver-cups-pdf
  clang libclang-rt-14-dev clang-format-14 qemu-user
  libqt6svg6 desktop-file-utils appstream shared-mime-info libglib2.0-bin libxml2-utils file
  imagemagick librsvg2-bin dpkg-dev
  at-spi2-core dbus dbus-bin dbus-daemon gir1.2-atspi-2.0 python3-gi qt6-base-private-dev
  libcurl4-openssl-dev libidn2-dev ca-certificates python3 openssl curl
  libacl1-dev libattr1-dev acl attr
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
