#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Korvanex need (with the
# argument "bench", also those of the benchmarks).
# Quick and silent when everything is present already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format clang libclang-rt-14-dev
  qt6-base-dev qt6-multimedia-dev libqt6svg6 qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libmspack-dev libblkid-dev libssl-dev libudev-dev libx11-dev libarchive-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core
  zip unzip xorriso fuseiso fuse3 mscompress
  p7zip-full gcab jlha-utils libarchive-tools xz-utils bzip2
  desktop-file-utils libglib2.0-bin dbus-daemon xdg-utils openbox
  pulseaudio pulseaudio-utils
  dpkg-dev file appstream man-db
)
# `scripts/deps.sh bench` also installs the peer tools the benchmarks time against.
if [ "${1:-}" = bench ]; then
  packages+=(ripgrep python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installiere Pakete: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
