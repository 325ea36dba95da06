#!/usr/bin/env bash
# Builds the replay fuzz target (tests/fuzz/replay_fuzz.cpp) with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for a bounded time, starting
# from the recorded games in tests/data. Exits non-zero when the fuzzer finds a fault.
#
#   bash tools/fuzz-smoke.sh [SECONDS]     (default 20)
#
# The build (CMake preset "fuzz") and the growing corpus live in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
out=build-fuzz

bash tools/install-deps.sh test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
target="$out/replay_fuzz"
mkdir -p "$out/corpus"

# Seeds: the recorded games, each behind its block options and a zero byte.
for log in tests/data/*.log; do
  name=$(basename "$log" .log)
  options=$(cat "tests/data/$name.options" 2>/dev/null || true)
  { if [ -n "$options" ]; then printf '%s\0' "$options"; fi; cat "$log"; } > "$out/corpus/seed-$name"
done

echo "fuzz-smoke: fuzzing the replay for $seconds s"
status=0
"$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" >"$out/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 60 "$out/fuzz.log"
  echo "fuzz-smoke: FAILED (status $status); the input that failed is in $out/, the log in $out/fuzz.log" >&2
  exit "$status"
fi
grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)" "$out/fuzz.log" || true
echo "fuzz-smoke: passed"
