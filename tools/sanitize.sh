#!/usr/bin/env bash
# Builds the game, its tools and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs the whole test suite there: the unit and tool tests, then the
# end-to-end tests, which play the sanitized game in their X server. Any sanitizer report
# fails the run: the sanitized programs stop at their first error (-fno-sanitize-recover=all),
# and the end-to-end harness fails a test whose program printed a report.
#
# Leaks: LeakSanitizer checks the unit and tool tests, where the game's own heap memory
# lives (the move log's extra pages). It is off for the end-to-end tests: there the game
# runs SDL with Mesa's software OpenGL driver and D-Bus, which leave a few blocks behind at
# exit, and the driver is unloaded before the leak check runs, so its stacks cannot be
# named and no suppression can match them. What the game allocates itself stays referenced
# from its globals until exit, so a leak check of the game process would find only those
# system-library blocks.
#
#   bash tools/sanitize.sh            (CMake preset "asan", in build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh test
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"

# Inherited by ctest, the test programs and the programs they start.
asan_options="abort_on_error=0:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The install and package tests check files, not the game's memory: the plain build runs them.
started=$(date +%s)
ASAN_OPTIONS="$asan_options:detect_leaks=1" \
  ctest --preset asan --label-exclude 'e2e|install' -j"$(nproc)"
ASAN_OPTIONS="$asan_options:detect_leaks=0" \
  ctest --preset asan --label-regex e2e --label-exclude install -j2
echo "Sanitizer tests took $(( $(date +%s) - started )) s."
