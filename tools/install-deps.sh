#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when any is missing.
# Usage: tools/install-deps.sh [play|test]
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

packages=(cmake g++ make pkg-config libsdl2-dev libgl1-mesa-dri libpng-dev libgif-dev)
# morvat-replay's -video: FFmpeg's libraries.
packages+=(libavcodec-dev libavformat-dev libswscale-dev)
if [ "${1:-play}" = test ]; then
  packages+=(libgtest-dev xvfb xauth xdotool libx11-dev libxtst-dev clang libclang-rt-dev clang-format python3-pil)
  # The videos' checks: ffprobe, and ffmpeg to decode their frames.
  packages+=(ffmpeg)
  # The tree's habits (tools/lint.sh): shellcheck, clang-tidy, and node for ESLint and Prettier
  # (tools/web-npm.sh installs npm where node came without it).
  packages+=(shellcheck clang-tidy nodejs)
  # The fault-injection tests name each call site they make fail with addr2line.
  packages+=(binutils)
  # The install and package tests: Debian's package tools and checkers, the manual page
  # reader, an icon reader, and a window manager for the fullscreen tests.
  packages+=(dpkg-dev lintian desktop-file-utils appstream man-db bsdextrautils file netpbm openbox)
  # The web site (tools/web.sh) and its tests in the three browser engines: Chromium headless,
  # Firefox ESR and WebKitGTK's MiniBrowser (through its WebDriver) each in an X server of its own.
  packages+=(emscripten nodejs node-terser chromium firefox-esr webkit2gtk-driver)
fi
install_packages "${packages[@]}"
if [ "${1:-play}" = test ]; then
  # The browser tests' accessibility checker, from npm, pinned (kept outside the clone).
  bash "$(dirname "$0")/web-npm.sh" axe-core@4.14.1 >/dev/null
fi
