#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the project root, where it
# reads ./font/ and "imovelog.txt" and writes "omovelog.txt". Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec ./build-release/morvat-quob "$@"
