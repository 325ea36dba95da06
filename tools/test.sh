#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit tests, the font
# check, and the end-to-end tests that play the real game in its own X server.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure
bash tools/sanitize.sh
bash tools/fuzz-smoke.sh 20
