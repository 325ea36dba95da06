#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when any is missing.
# Usage: tools/install-deps.sh [play|test]
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libgl1-mesa-dri libpng-dev libgif-dev)
if [ "${1:-play}" = test ]; then
  packages+=(libgtest-dev xvfb xauth xdotool libx11-dev libxtst-dev clang libclang-rt-dev python3-pil)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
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
