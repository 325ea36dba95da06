#!/usr/bin/env bash
# Builds the web site (tools/web.sh build) and runs the browser tests: the pages in Debian's
# headless chromium, and their core (links' replays to the desktop's pixels, keys, the viewer,
# offline, the Keys dialog) in firefox-esr and WebKitGTK's MiniBrowser too, served on
# 127.0.0.1, checked against morvat-replay of the native build.
#
#   bash tools/web-test.sh [NAME_PART]    only the tests whose name holds NAME_PART
#   MORVAT_BROWSERS=firefox,webkit bash tools/web-test.sh    only those engines
#
# The native build is the one tools/test.sh makes (build/, preset dev or ci); morvat-replay and
# morvat-quob (whose keys the Keys dialog's test compares with) are built there when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages chromium firefox-esr webkit2gtk-driver xvfb nodejs
# axe-core, pinned, checks the pages' accessibility inside the browser.
npm_folder=$(bash tools/web-npm.sh axe-core@4.14.1)
export MORVAT_AXE=$npm_folder/node_modules/axe-core/axe.min.js
bash tools/web.sh build
preset=dev
if [ "${CI:-}" = true ]; then
  preset=ci
fi
if [ ! -x build/morvat-replay ] || [ ! -x build/morvat-quob ]; then
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2 --target morvat-replay morvat-quob
fi
# Node 20's WebSocket (Firefox's WebDriver BiDi) is behind a flag.
node --experimental-websocket --no-warnings=ExperimentalWarning tests/web/browser_test.mjs build-web/site \
  build/morvat-replay tests/data "${1:-}"
