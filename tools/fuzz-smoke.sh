#!/usr/bin/env bash
# CI's fuzz run: every fuzz target of tests/fuzz/ for its share of a short time (see
# tools/fuzz.sh, which builds them and makes their seeds). Exits non-zero when a target finds a
# fault.
#
#   bash tools/fuzz-smoke.sh [SECONDS]     (default 60, over all the targets)
#
# For a longer run: bash tools/fuzz.sh SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash tools/fuzz.sh "${1:-60}"
