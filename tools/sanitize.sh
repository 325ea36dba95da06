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
#   bash tools/sanitize.sh            (MORVAT_ASAN_BUILD_DIR=dir picks another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${MORVAT_ASAN_BUILD_DIR:-build-asan}

bash tools/install-deps.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DMORVAT_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# Inherited by ctest, the test programs and the programs they start.
asan_options="abort_on_error=0:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

started=$(date +%s)
ASAN_OPTIONS="$asan_options:detect_leaks=1" \
  ctest --test-dir "$build" --output-on-failure --label-exclude e2e -j"$(nproc)"
ASAN_OPTIONS="$asan_options:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure --label-regex e2e
echo "Sanitizer tests took $(( $(date +%s) - started )) s."
