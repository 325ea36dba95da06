#!/usr/bin/env bash
# The coach's share of a frame (bench/coach_bench.cpp): on made-up games of COMMANDS bytes
# (default 100,000 and 1,000,000, make_move_log -seed 5), the coach's work after each command and
# after each lock (where it finds the lock's fewest), the retries from the end, and the memory
# it keeps. No window: the rest of the frame is the game's, as without the coach.
#
# Usage: bench/coach_bench.sh [COMMANDS...]        (CMake preset "bench", in build-bench/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench

(cd "$root" && cmake --preset bench >/dev/null &&
  cmake --build --preset bench --target coach_bench make_move_log -j"$(nproc)" >/dev/null)

work=$(mktemp -d /tmp/morvat-coach-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
  sizes=(100000 1000000)
fi
for commands in "${sizes[@]}"; do
  "$build/tools/make_move_log" -seed 5 "$commands" "$work/game.log" >/dev/null
  "$build/coach_bench" "$work/game.log" 1000
done
