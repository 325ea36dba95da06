#!/usr/bin/env bash
# Seek benchmark of the replay viewer (morvat-view): on a made-up game of COMMANDS bytes
# (default 1,000,000, make_move_log -seed 1), the one pass at opening and the seeks, the worst
# ones above all (bench/seek_bench.cpp says which). No window: it times the engine and the
# square's angle, the two parts of a seek's frame that grow with the log; the rest of the
# frame is the game's picture, the same at every position (see bench/view_bench.sh).
#
# Usage: bench/seek_bench.sh [COMMANDS]        (CMake preset "bench", in build-bench/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
commands=${1:-1000000}

(cd "$root" && cmake --preset bench >/dev/null &&
  cmake --build --preset bench --target seek_bench make_move_log -j"${BENCH_JOBS:-$(nproc)}" >/dev/null)

work=$(mktemp -d /tmp/morvat-seek-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tools/make_move_log" -seed 1 "$commands" "$work/game.log" >/dev/null
"$build/seek_bench" "$work/game.log"
