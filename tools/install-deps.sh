#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when any is missing.
# Usage: tools/install-deps.sh [play|test]
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

packages=(cmake g++ make pkg-config libsdl2-dev libgl1-mesa-dri)
if [ "${1:-play}" = test ]; then
  packages+=(libgtest-dev xvfb xauth xdotool libx11-dev libxtst-dev clang libclang-rt-dev)
fi
install_packages "${packages[@]}"
