#!/usr/bin/env bash
# Makes the README's animation of a recorded game with morvat-replay, no display needed:
#   docs/replay.gif  tests/data/default_seed9_generated.log (600 commands, ten rows cleared):
#                    the start, the screen after each of its 27 locks, and the end, 0.5 s each
#   docs/replay.mp4  the same game as the game replays it, one command a frame at 60 frames a
#                    second, with its sound
#   docs/puzzle-target.png  the puzzle tests/data/on_the_bar.txt just after its start, the next
#                    block moved down four rows: the target's cells outlined
# Installs what is missing (through sudo when not root) and builds morvat-replay.
# The build is CMake's preset "release" (build-release/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-release"

bash tools/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target morvat-replay -j"$(nproc)"
mkdir -p docs
"$build/morvat-replay" -gif docs/replay.gif tests/data/default_seed9_generated.log >/dev/null
echo "Wrote docs/replay.gif ($(stat -c %s docs/replay.gif) bytes)"
"$build/morvat-replay" -video docs/replay.mp4 tests/data/default_seed9_generated.log >/dev/null
echo "Wrote docs/replay.mp4 ($(stat -c %s docs/replay.mp4) bytes)"
# A log that has not solved the puzzle yet: morvat-replay -puzzle says so with status 4.
start_and_four=$(mktemp)
trap 'rm -f "$start_and_four"' EXIT
printf 'S%.0s' $(seq 23) >"$start_and_four"
status=0
"$build/morvat-replay" -puzzle tests/data/on_the_bar.txt -png docs/puzzle-target.png "$start_and_four" \
  >/dev/null 2>&1 || status=$?
[ "$status" -eq 4 ] || { echo "morvat-replay -puzzle: status $status" >&2; exit 1; }
echo "Wrote docs/puzzle-target.png ($(stat -c %s docs/puzzle-target.png) bytes)"
