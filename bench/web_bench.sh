#!/usr/bin/env bash
# Figures of the web site: its bytes (raw and gzipped, file by file and in all), the time from
# navigation to the first frame, the frame callback's work (median and p95) and the replay's
# commands per second at the default rate, in Debian's headless chromium (3 rounds); then
# Lighthouse 12.2.3 (npm, pinned: later versions need Node 22) on both pages, mobile and
# desktop presets: its four categories, FCP, LCP, TBT, CLS, and where the main thread's time went.
#
#   bash bench/web_bench.sh [COMMANDS]    the replayed game's length (default 1200)
#
# SITE=folder measures another build of the site (an older one, for a before and after) instead
# of building this one; BENCH_ROUNDS=0 leaves the frame figures out, LIGHTHOUSE=0 Lighthouse.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages chromium nodejs gzip
site=${SITE:-build-web/site}
if [ -z "${SITE:-}" ]; then
  bash tools/web.sh build >/dev/null
fi
lighthouse=()
if [ "${LIGHTHOUSE:-1}" != 0 ]; then
  lighthouse=("$(bash tools/web-npm.sh lighthouse@12.2.3)/node_modules/.bin/lighthouse")
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ "${BENCH_ROUNDS:-3}" != 0 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j2 --target make_move_log >/dev/null
  build-release/tools/make_move_log -seed 5 "${1:-1200}" "$log" >/dev/null
fi

echo "The site ($site/): bytes raw, gzipped -9"
total_raw=0
total_gzipped=0
for file in "$site"/*; do
  raw=$(wc -c <"$file")
  gzipped=$(gzip -9 -c "$file" | wc -c)
  printf '  %-18s %9d %9d\n' "$(basename "$file")" "$raw" "$gzipped"
  total_raw=$((total_raw + raw))
  total_gzipped=$((total_gzipped + gzipped))
done
printf '  %-18s %9d %9d\n' "all" "$total_raw" "$total_gzipped"
node bench/web_bench.mjs "$site" "$log" "${BENCH_ROUNDS:-3}" "${lighthouse[@]}"
