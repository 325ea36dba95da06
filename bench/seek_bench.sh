#!/usr/bin/env bash
# Seek benchmark of the replay viewer (morvat-view): on a made-up game of COMMANDS bytes
# (default 1,000,000, make_move_log -seed 1), the one pass at opening and the seeks, the worst
# ones above all (bench/seek_bench.cpp says which). No window: it times the engine and the
# square's angle, the two parts of a seek's frame that grow with the log; the rest of the
# frame is the game's picture, the same at every position (see bench/view_bench.sh).
#
# Usage: bench/seek_bench.sh [COMMANDS]        (builds in build-bench/, RelWithDebInfo)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
commands=${1:-1000000}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target morvat_log_index morvat_draw make_move_log -j2 >/dev/null
# shellcheck disable=SC2046
g++ -std=c++20 -O2 -g -Wall -Wextra -I"$root/src" -I"$root/tools" "$root/bench/seek_bench.cpp" \
  "$build/tools/libmorvat_log_index.a" "$build/libmorvat_draw.a" "$build/libmorvat_core.a" \
  $(pkg-config --cflags --libs sdl2) -lm -o "$build/seek_bench"

work=$(mktemp -d /tmp/morvat-seek-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tools/make_move_log" -seed 1 "$commands" "$work/game.log" >/dev/null
"$build/seek_bench" "$work/game.log"
