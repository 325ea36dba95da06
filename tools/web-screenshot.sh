#!/usr/bin/env bash
# Makes docs/browser.png from the real game page in Debian's headless chromium, as a phone held
# upright shows it: a recorded game replayed from its link, and a move down tapped after it.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages chromium nodejs
bash tools/web.sh build >/dev/null
node tools/web_screenshot.mjs build-web/site tests/data/default_seed9_generated.log "" docs/browser.png
