#!/usr/bin/env bash
# Makes the README's animation of a recorded game with morvat-replay, no display needed:
#   docs/replay.gif  tests/data/default_seed9_generated.log (600 commands, ten rows cleared):
#                    the start, the screen after each of its 27 locks, and the end, 0.5 s each
#   docs/replay.mp4  the same game as the game replays it, one command a frame at 60 frames a
#                    second, with its sound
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
