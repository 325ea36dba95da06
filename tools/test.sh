#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit tests, recorded games,
# the tree's own checks, the end-to-end tests that play the real game in its own X server
# (two at a time, each with its own Xvfb), the sanitizer build, a short fuzz run, and the web
# site in a headless browser. The tree's habits (tools/lint.sh) are checked after the build,
# --quick too.
# Exits non-zero on any failure.
#
#   bash tools/test.sh            everything (what CI runs)
#   bash tools/test.sh --quick    build, then only the quick tests that need no X server (unit,
#                                 recorded games, the tree's checks), in parallel; no web site
#
# The build is CMake's preset "dev" in build/ ("ci", the same with warnings as errors, when
# CI=true).
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: bash tools/test.sh [--quick]" >&2; exit 2 ;;
esac

preset=dev
if [ "${CI:-}" = true ]; then
  preset=ci
fi

bash tools/install-deps.sh test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
bash tools/lint.sh build
if [ "$quick" -eq 1 ]; then
  ctest --preset "$preset" --label-regex '^(unit|replay|build)$' -j"$(nproc)"
  exit 0
fi
ctest --preset "$preset" --label-exclude e2e -j"$(nproc)"
ctest --preset "$preset" --label-regex e2e -j2
bash tools/sanitize.sh
bash tools/fuzz-smoke.sh
bash tools/web-test.sh
