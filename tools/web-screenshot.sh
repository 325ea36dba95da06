#!/usr/bin/env bash
# Makes docs/browser.png and docs/coach.png from the real game page in Debian's headless chromium:
# a recorded game replayed from its link, as a phone held upright shows it after a move down
# tapped; and the same game in a desktop's window, its coach showing the fewest for a lock.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages chromium nodejs
bash tools/web.sh build >/dev/null
node tools/web_screenshot.mjs build-web/site tests/data/default_seed9_generated.log "" docs/browser.png
node tools/web_screenshot.mjs build-web/site tests/data/default_seed9_generated.log "" docs/coach.png coach
