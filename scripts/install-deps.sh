#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Pindoble.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev ccache
  qt6-base-dev qt6-qpa-plugins libgl-dev libx11-dev libxft-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick
  fluxbox kwin-x11 breeze i3-wm picom
  strace qt6-wayland weston dbus at-spi2-core python3-gi gir1.2-atspi-2.0 orca
  desktop-file-utils appstream dpkg-dev file groff-base
)
# The Debian package build and its checks (hardening-check is in devscripts);
# installed without their recommendations, which the checks do not use.
packaging=(build-essential debhelper devscripts lintian blhc)

not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_packaging < <(not_installed "${packaging[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_packaging[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]} ${missing_packaging[*]}"
$sudo apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
if [ ${#missing_packaging[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing_packaging[@]}"
fi
